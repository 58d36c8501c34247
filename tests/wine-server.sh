#!/bin/sh
# Prepares the Wine prefix of a Windows build and runs the one wineserver that
# its tests share, with WINEPREFIX and the rest of Wine's environment set by
# the caller:
#   wine-server.sh boot    makes or updates the prefix and leaves no server
#   wine-server.sh start   starts a persistent server and boots the prefix in it
#   wine-server.sh stop    stops the server and what runs in it
#
# Wine's commands get /dev/null or a log file for their standard streams: the
# server and the programs that wineboot leaves running would otherwise hold
# the caller's output pipe (Ninja's, CTest's) open until they end.
set -eu
log="$WINEPREFIX.log"

quietly() {
    "$@" </dev/null >/dev/null 2>&1
}

logged() {
    if ! "$@" </dev/null >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
}

stop_server() {
    quietly wineserver -k || true  # fails when no server runs
    quietly wineserver -w
}

case "$1" in
boot)
    logged wine wineboot
    stop_server
    ;;
start)
    # A server that an earlier Wine run left behind would refuse a second one.
    stop_server
    logged wineserver -p
    logged wine wineboot
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: $0 boot|start|stop" >&2
    exit 2
    ;;
esac
