# Reads a file of NAME=VALUE lines that the build writes (cmake/Java.cmake)
# into variables of the calling script. Each value is taken as it stands,
# never expanded: a path may hold quotes, blanks or a $.
# Usage: source scripts/environment.sh; load_environment FILE
load_environment() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    [[ $line =~ ^WEBADMIN_[A-Z_]+= ]] || continue
    printf -v "${line%%=*}" '%s' "${line#*=}"
  done <"$1"
}
