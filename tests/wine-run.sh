#!/bin/sh
# Runs a test's Windows program under Wine, with Wine's environment set by the
# caller. Under load Wine now and then fails to start a process at all; such
# a start is tried once more, and said. It is known by what Wine's loader
# says, or by a failure with no output at all on either stream: every test
# program writes something once it runs (GoogleTest its banner). Any other
# failure is the program's and counts at once.
#   wine-run.sh PROGRAM [ARGUMENT...]
set -u
out=$(mktemp) || exit 1
said=$(mktemp) || exit 1
trap 'rm -f "$out" "$said"' EXIT

run() {
    wine "$@" >"$out" 2>"$said"
    status=$?
    cat "$out"
    cat "$said" >&2
    return $status
}

failed_to_start() {
    grep -q -E '^(wine: could not load kernel32\.dll|wine client error:|wine: failed to start|wineserver: could not)' "$said" ||
        { [ ! -s "$out" ] && [ ! -s "$said" ]; }
}

run "$@" && exit 0
status=$?
if failed_to_start; then
    printf 'wine-run.sh: Wine did not start %s (exit %s); trying once more\n' "$1" "$status" >&2
    run "$@"
    exit $?
fi
exit $status
