#!/usr/bin/env bash
# The main job of the suite, end to end on this machine: the sample project, its text
# panel and its graphic panel prepared, downloaded to two stand-in panels (one on a
# pseudo-terminal, one on the loopback network), uploaded back into a fresh project,
# and the upload checked against what was sent; then a project made from an empty
# one on the command line, downloaded to the serial panel.
#
#   tools/mainjob/run.sh <build folder> [<work folder>]
#
# The work folder (default <build folder>/mainjob) keeps the projects, the panels'
# folders and a registry of its own; the last lines say how to open the result.
set -euo pipefail

BUILD=$(cd "${1:?usage: run.sh <build folder> [<work folder>]}" && pwd)
WORK=${2:-$BUILD/mainjob}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/common.sh"

say "A registry of this run's own, with the drivers the build registered"
setup_work
cd "$WORK"
echo "   registry: $KS_REGISTRY_DIR, stand-in protocol files: $WORK/protocols"

say "The sample project"
step "$BIN/vantrel" sample "$WORK/sample.mdb" --force

say "Preparing the text panel and the graphic panel"
for panel in TextPanel GraphicPanel; do
    printf '   $ vantrel prepare sample.mdb %s\n' "$panel"
    "$BIN/vantrel" prepare "$WORK/sample.mdb" "$panel" | tail -n 2 | sed 's/^/     /'
done

trap stop_panels EXIT
say "Two stand-in panels: the text panel on a pseudo-terminal ($SERIAL_PORT), the graphic one on the loopback"
start_serial_panel
echo "   text panel: $SERIAL_DEVICE, entered as $SERIAL_PORT"
start_net_panel
echo "   graphic panel: ${NET%% *}"

say "Downloading"
step "$BIN/vantrel" download "$WORK/sample.mdb" TextPanel --port "$SERIAL_PORT" | grep -v "^information: .*ownload.*'/" | sed 's/^/     /'
step "$BIN/vantrel" download "$WORK/sample.mdb" GraphicPanel --net $NET | sed 's/^/     /'

say "The files at the panels are the files that were sent"
same=0
for panel in TextPanel GraphicPanel; do
    at=$WORK/panels/serial
    [ "$panel" = GraphicPanel ] && at=$WORK/panels/network
    for sent in "$WORK/$panel"/DB*; do
        if ! cmp -s "$sent" "$at/$(basename "$sent")"; then
            echo "   DIFFERS: $panel/$(basename "$sent")"; exit 1
        fi
        same=$((same + 1))
    done
done
echo "   $same files, byte for byte"

say "Uploading both panels into a fresh project"
step "$BIN/vantrel" upload "$WORK/sample.mdb" TextPanel --port "$SERIAL_PORT" --into "$WORK/uploaded.mdb" | tail -n 1 | sed 's/^/     /'
step "$BIN/vantrel" upload "$WORK/sample.mdb" GraphicPanel --net $NET --into "$WORK/uploaded.mdb" | tail -n 1 | sed 's/^/     /'

say "The upload equals what was sent"
echo "   points, as the project lists them (system points are the panel's own and are not uploaded):"
for panel in TextPanel GraphicPanel; do
    sent=$("$BIN/vantrel" points "$WORK/sample.mdb" "$panel" | grep -v $'\t__System__\t')
    back=$("$BIN/vantrel" points "$WORK/uploaded.mdb" "$panel")
    if [ "$sent" = "$back" ]; then
        echo "     $panel: $(($(wc -l <<<"$back") - 1)) points, the same"
    else
        echo "     $panel: the points differ"; diff <(echo "$sent") <(echo "$back"); exit 1
    fi
done
echo "   every record, file by file, as the panel keeps it (system points are the panel's own;"
echo "   a script comes back uncompiled, so its names, texts and source are compared, not its code):"
step "$BIN/uploadcheck" "$WORK/sample.mdb" "$WORK/uploaded.mdb" TextPanel GraphicPanel | sed 's/^/     /'

say "A project made from an empty one, as a script makes it: a panel, a device, a point, a screen"
ROAD=$WORK/road.mdb
step "$BIN/vantrel" db create "$ROAD" | sed 's/^/     /'
step "$BIN/vantrel" panel add "$ROAD" Road --type 4 --revision B | sed 's/^/     /'
step "$BIN/vantrel" device add "$ROAD" Road Drive1 --protocol Ossaret --port 1 --address 1 | sed 's/^/     /'
# The point: the sample's drive speed, exported and taken in for the new panel's device.
"$BIN/vantrel" points export "$WORK/sample.mdb" "$WORK/sample-points.csv" --panel TextPanel > /dev/null
{ head -n 1 "$WORK/sample-points.csv"; grep '^[^,]*,Speed,' "$WORK/sample-points.csv"; } > "$WORK/road-points.csv"
step "$BIN/vantrel" points import "$ROAD" "$WORK/road-points.csv" --panel Road --device Drive1 | sed 's/^/     /'
step "$BIN/vantrel" screen add "$ROAD" Road Main | sed 's/^/     /'
step "$BIN/vantrel" panel list "$ROAD" | sed 's/^/     /'
step "$BIN/vantrel" device list "$ROAD" | sed 's/^/     /'
printf '   $ vantrel prepare road.mdb Road\n'
"$BIN/vantrel" prepare "$ROAD" Road | tail -n 1 | sed 's/^/     /'
printf '   $ vantrel download road.mdb Road --port %s\n' "$SERIAL_PORT"
"$BIN/vantrel" download "$ROAD" Road --port "$SERIAL_PORT" | tail -n 1 | sed 's/^/     /'
same=0
for sent in "$WORK/Road"/DB*; do
    if ! cmp -s "$sent" "$WORK/panels/serial/$(basename "$sent")"; then
        echo "   DIFFERS: Road/$(basename "$sent")"; exit 1
    fi
    same=$((same + 1))
done
echo "   $same files at the panel, byte for byte"

say "Done"
cat <<EOF
   The projects stay in $WORK: sample.mdb (what was sent), uploaded.mdb (what came back)
   and road.mdb (the project made from an empty one).
   To open the sample project in the main window (a display is needed), with the panels'
   editors, this run's registry and drivers:
     cd $WORK
     export KS_REGISTRY_DIR=\$PWD/registry KS_DRIVER_DIR=\$PWD/../drivers KS_PLUGIN_DIR=\$PWD/../plugins
     ../bin/vantrel sample.mdb
   The README's examples run from that folder too.
EOF
