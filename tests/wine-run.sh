#!/bin/sh
# Runs a test's Windows program under Wine, with Wine's environment set by the
# caller. Under load Wine now and then fails to start a process at all; such
# a start, known by what Wine's loader says, is tried once more, and said.
# Any other failure is the program's and counts at once.
#   wine-run.sh PROGRAM [ARGUMENT...]
set -u
said=$(mktemp) || exit 1
trap 'rm -f "$said"' EXIT

run() {
    wine "$@" 2>"$said"
    status=$?
    cat "$said" >&2
    return $status
}

# Wine's own lines when it could not start the process: the program never ran.
failed_to_start() {
    grep -q -E '^(wine: could not load kernel32\.dll|wine client error:|wine: failed to start|wineserver: could not)' "$said"
}

run "$@" && exit 0
status=$?
if failed_to_start; then
    echo "wine-run.sh: Wine failed to start $1; trying once more" >&2
    run "$@"
    exit $?
fi
exit $status
