#!/usr/bin/env bash
# The whole road, timed: the sample project's two panels and a large panel (10,000
# points, 500 screens, 100 scripts) prepared, downloaded and uploaded over a
# pseudo-terminal (at its full speed) and over TCP on the loopback.
#
#   tools/mainjob/bench.sh <build folder> [<work folder>]
#
# Prints one line per panel and way: milliseconds to prepare, download and upload
# (the upload's time includes unpacking into a fresh project).
set -euo pipefail

BUILD=$(cd "${1:?usage: bench.sh <build folder> [<work folder>]}" && pwd)
WORK=${2:-$BUILD/mainjob-bench}
HERE=$(cd "$(dirname "$0")" && pwd)
# A networked panel ends each group of an upload by not answering: the shortest wait
# that still holds on a loaded machine.
NET_TIMEOUT=300
. "$HERE/common.sh"

setup_work
cd "$WORK"
trap stop_panels EXIT
"$BIN/vantrel" sample "$WORK/sample.mdb" --force >/dev/null
"$BIN/vantrel" sample "$WORK/large.mdb" --force --large 10000 500 100 >/dev/null
start_serial_panel
start_net_panel

# Milliseconds a command takes.
millis() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

size() { du -sk "$1" | cut -f1; }

printf '%-11s %-13s %9s %4s %8s %9s %7s\n' project panel "files KiB" way prepare download upload
for entry in sample.mdb:TextPanel:pty sample.mdb:GraphicPanel:pty sample.mdb:GraphicPanel:tcp \
             large.mdb:LargePanel:pty large.mdb:LargePanel:tcp; do
    IFS=: read -r project panel way <<<"$entry"
    prepare=$(millis "$BIN/vantrel" prepare "$project" "$panel")
    if [ "$way" = pty ]; then reach=(--port "$SERIAL_PORT"); else read -ra reach <<<"--net $NET"; fi
    rm -f "$WORK/fresh.mdb"
    down=$(millis "$BIN/vantrel" download "$project" "$panel" "${reach[@]}")
    up=$(millis "$BIN/vantrel" upload "$project" "$panel" "${reach[@]}" --into "$WORK/fresh.mdb")
    printf '%-11s %-13s %9s %4s %8s %9s %7s\n' "$project" "$panel" "$(size "$WORK/$panel")" "$way" \
        "$prepare" "$down" "$up"
done
