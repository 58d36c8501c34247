#!/usr/bin/env bash
# Runs a test's Windows program under Wine, with Wine's environment set by the
# caller. Under load Wine now and then fails to start a process at all; such
# a start is tried once more, and said. It is known by what Wine's loader
# says, or by a failure with no output at all on either stream: every test
# program writes something once it runs (GoogleTest its banner). Any other
# failure is the program's and counts at once.
#   wine-run.sh PROGRAM [ARGUMENT...]
# What Wine and the program write passes to the caller's streams as it comes,
# and is only counted on the way: nothing is kept in a file, so a full or
# missing TMPDIR loses none of it.
set -u
loader='^(wine: could not load kernel32\.dll|wine client error:|wine: failed to start|wineserver: could not)'
# The caller's standard output and error, for the program's; a stream the
# caller closed takes nothing.
{ exec 6>&1; } 2>/dev/null || exec 6>/dev/null
exec 8>&2 || exec 8>/dev/null

# Runs Wine once and prints, one to a line: its exit status ("status N"), the
# bytes on standard output ("out N") and on standard error ("said N"), and
# the lines of standard error that Wine's loader wrote ("loader N").
run() {
    {
        {
            {
                wine "$@" 6>&- 7>&- 8>&-
                echo "status $?" >&7
            } | tee >(wc -c | sed 's/^/out /' >&7) >&6
        } 2>&1 | tee >(wc -c | sed 's/^/said /' >&7) \
            >(grep -c -E "$loader" | sed 's/^/loader /' >&7) >&8
    } 7>&1
}

# The value NAME of a run's counts, DEFAULT when it was not said.
count() {
    local value
    value=$(printf '%s\n' "$1" | sed -n "s/^$2 \([0-9][0-9]*\)\$/\1/p")
    echo "${value:-$3}"
}

counts=$(run "$@")
status=$(count "$counts" status 1)
[ "$status" -eq 0 ] && exit 0
if [ "$(count "$counts" loader 0)" -gt 0 ] ||
    { [ "$(count "$counts" out 0)" -eq 0 ] && [ "$(count "$counts" said 0)" -eq 0 ]; }; then
    printf 'wine-run.sh: Wine did not start %s (exit %s); trying once more\n' "$1" "$status" >&2
    counts=$(run "$@")
    status=$(count "$counts" status 1)
fi
exit "$status"
