#!/bin/sh
# Runs a command on a loaded machine: beside it, one busy loop per core (or -n of
# them) keeps every processor taken, as when others build on the same machine.
# The loops end with the command, and by themselves after -t seconds (default
# 3600) should this script be killed before it could end them.
# Usage: tools/loadtest.sh [-n loops] [-t seconds] <command> [arguments...]
# Example: tools/loadtest.sh sh -c 'cd build/asan && ctest -j4 -R "ferrydock|panelsim"'
set -u
loops=$(nproc)
limit=3600
while [ $# -gt 0 ]; do
    case $1 in
    -n) loops=$2; shift 2 ;;
    -t) limit=$2; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "loadtest.sh: a command is needed (see --help)" >&2
    exit 2
fi
case "$loops$limit" in
*[!0-9]*) echo "loadtest.sh: -n and -t take whole numbers" >&2; exit 2 ;;
esac

pids=""
stop_loops() {
    [ -n "$pids" ] && kill $pids 2>/dev/null
    pids=""
}
trap stop_loops EXIT
trap 'stop_loops; exit 130' INT
trap 'stop_loops; exit 143' TERM

i=0
while [ "$i" -lt "$loops" ]; do
    timeout "$limit" sh -c 'while :; do :; done' &
    pids="$pids $!"
    i=$((i + 1))
done
echo "loadtest.sh: $loops busy loops beside: $*" >&2
start=$(date +%s)
"$@"
status=$?
stop_loops
echo "loadtest.sh: the command ended with $status after $(( $(date +%s) - start )) s" >&2
exit "$status"
