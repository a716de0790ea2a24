#!/usr/bin/env bash
# Renews the pictures of the README (docs/images/) from a build: the faces and screens
# from the commands that draw them, the windows from the screenshots the GUI tests take.
#
#   tools/docimages.sh <build folder>        (a build with tests for the window pictures)
set -euo pipefail

BUILD=$(cd "${1:?usage: docimages.sh <build folder>}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$HERE/../docs/images
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen KS_REGISTRY_DIR=$WORK/registry KS_DRIVER_DIR=$BUILD/drivers
mkdir -m 700 "$KS_REGISTRY_DIR"
cp "$BUILD/registry/HKEY_LOCAL_MACHINE.reg" "$KS_REGISTRY_DIR/"
V=$BUILD/bin/vantrel

# The same items as the README's example.
cat > "$WORK/items.txt" <<'ITEMS'
extext 4 2 1 0 Tank 1
extext 4 22 0 0 Level 73%
box    2 0 120 40 1 0
graph  130 4 150 60 1 0
region 160 4 230 60
legend F1
key    0 1
ITEMS
"$V" lcd 4 "$WORK/items.txt" -o "$OUT/lcd-face.png"
"$V" sample "$WORK/plant.mdb" > /dev/null
"$V" render "$WORK/plant.mdb" GraphicPanel Plant -o "$OUT/render-plant.png"
"$V" render "$WORK/plant.mdb" GraphicPanel Plant -o "$OUT/render-plant-test.png" --sim 20

# The windows, from the screenshots the GUI tests take: the main window with the three
# editors open on the sample project, and the point spreadsheet on one panel.
SHOTS=$BUILD/screenshots
run_test() {  # <program> <filter>
    [ -x "$BUILD/bin/$1" ] && (cd "$BUILD" && "$BUILD/bin/$1" --gtest_filter="$2" > /dev/null 2>&1) || true
}
run_test host_tests 'RealEditorsTest.EachEditorOpensOnTheSampleProjectAndClosesWithIt'
run_test Gridella_tests '*GridView*'
for pair in "host_real_editors.png:window.png" "gridella_grid_panel.png:spreadsheet.png"; do
    from=${pair%%:*}
    if [ -f "$SHOTS/$from" ]; then
        cp "$SHOTS/$from" "$OUT/${pair##*:}"
    else
        echo "docimages.sh: no $SHOTS/$from (a build with tests is needed for the window pictures)" >&2
    fi
done
ls -1 "$OUT"
