#!/usr/bin/env bash
# The main job of the suite, end to end on this machine: the sample project, its text
# panel and its graphic panel prepared, downloaded to two stand-in panels (one on a
# pseudo-terminal, one on the loopback network), uploaded back into a fresh project,
# and the upload checked against what was sent.
#
#   tools/mainjob/run.sh <build folder> [<work folder>]
#
# The work folder (default <build folder>/mainjob) keeps the projects, the panels'
# folders and a registry of its own; the last lines say how to open the result.
set -euo pipefail

BUILD=$(cd "${1:?usage: run.sh <build folder> [<work folder>]}" && pwd)
WORK=${2:-$BUILD/mainjob}
BIN=$BUILD/bin
SERIAL_PORT=COM9

say() { printf '\n== %s\n' "$*"; }
step() { printf '   $ %s\n' "${*#"$BIN/"}"; "$@"; }

rm -rf "$WORK"
mkdir -p "$WORK/registry" "$WORK/protocols" "$WORK/panels/serial" "$WORK/panels/network"
chmod 700 "$WORK/registry"
WORK=$(cd "$WORK" && pwd)
export KS_REGISTRY_DIR=$WORK/registry
export KS_DRIVER_DIR=$BUILD/drivers
cd "$WORK"

say "A registry of this run's own, with the drivers the build registered"
cp "$BUILD/registry/HKEY_LOCAL_MACHINE.reg" "$KS_REGISTRY_DIR/"
# The panels' protocol files come with the panel runtime, which is not part of this
# suite: stand-ins, one per protocol number and port, stand in for them.
for n in $(seq 0 40); do
    name=$(printf '%04d' "$n")
    echo "stand-in protocol file $name" > "protocols/$name.pro"
    for port in 1 2 3 4; do echo "stand-in protocol file $name, port $port" > "protocols/${name}_0$port.pro"; done
done
printf '\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location]\n"Location"="%s"\n' \
    "$WORK/protocols" >> "$KS_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
echo "   registry: $KS_REGISTRY_DIR, protocol files: $WORK/protocols"

say "The sample project"
step "$BIN/vantrel" sample "$WORK/sample.mdb" --force

say "Preparing the text panel and the graphic panel"
for panel in TextPanel GraphicPanel; do
    printf '   $ vantrel prepare sample.mdb %s\n' "$panel"
    "$BIN/vantrel" prepare "$WORK/sample.mdb" "$panel" | tail -n 2 | sed 's/^/     /'
done

SIMS=()
stop_panels() { for pid in "${SIMS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done; }
trap stop_panels EXIT

say "Two stand-in panels: the text panel on a pseudo-terminal ($SERIAL_PORT), the graphic one on the loopback"
# Each panel prints its line or port once it is ready.
ready() {
    for _ in $(seq 100); do
        [ -s "$1" ] && { head -n 1 "$1"; return; }
        sleep 0.1
    done
    echo "panelsim did not start: $(cat "$1")" >&2; exit 1
}
"$BIN/panelsim" --register "$SERIAL_PORT" --folder "$WORK/panels/serial" --software 2.4 --revision B \
    > "$WORK/panels/serial.txt" &
SIMS+=($!)
echo "   text panel: $(ready "$WORK/panels/serial.txt"), entered as $SERIAL_PORT"
# A networked panel already holds its protocol file: it sends it back with an upload.
echo "stand-in panel runtime protocol" > "$WORK/panels/network/0018.pro"
"$BIN/panelsim" --net-port 0 --folder "$WORK/panels/network" --software 1.0 --revision B > "$WORK/panels/network.txt" &
SIMS+=($!)
line=$(ready "$WORK/panels/network.txt")
NET_PORT=${line#port }
echo "   graphic panel: 127.0.0.1 port $NET_PORT"
# On the loopback an answer takes no time; a panel ends its list of files by not
# answering, so a short wait keeps the upload short.
NET="127.0.0.1:$NET_PORT --timeout 1000"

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
echo "   every record, packed again from the uploaded project and compared with the files sent"
echo "   (what a panel does not keep comes back different: see the README, 'Using the suite'):"
mkdir -p "$WORK/check"
for panel in TextPanel GraphicPanel; do
    "$BIN/vantrel" prepare "$WORK/uploaded.mdb" "$panel" "$WORK/check" >/dev/null 2>&1 || true
    for sent in "$WORK/$panel"/DB*.zdb; do
        name=$(basename "$sent")
        if cmp -s "$sent" "$WORK/check/$panel/$name"; then
            echo "     $panel/$name: the same"
        else
            echo "     $panel/$name: differs"
        fi
    done
done

say "Done"
cat <<EOF
   The projects stay in $WORK: sample.mdb (what was sent) and uploaded.mdb (what came back).
   To open them:
     export KS_REGISTRY_DIR=$KS_REGISTRY_DIR KS_DRIVER_DIR=$KS_DRIVER_DIR
     $BIN/vantrel                 # the project tree; File > Open $WORK/uploaded.mdb
     $BIN/vantrel points $WORK/uploaded.mdb
EOF
