#!/usr/bin/env bash
# Runs the README's command blocks against a build, in order, as a newcomer would type
# them, so that the README cannot drift from the programs. A block fenced as ```sh is
# run; any other block (```text, or none) is only shown. The blocks run in one bash,
# from the folder the README sends the reader to: a main job work folder (a registry
# of its own with the build's drivers, stand-in protocol files) at <build>/readme-check.
#
#   tools/readme/check.sh <build folder> [<README>]
set -euo pipefail

BUILD=$(cd "${1:?usage: check.sh <build folder> [<README>]}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
README=$(realpath "${2:-$HERE/../../README.md}")
WORK=$BUILD/readme-check
. "$HERE/../mainjob/common.sh"

setup_work
cd "$WORK"

# Every ```sh block in order, each announced by its line number so a failure names it.
script=$WORK/readme-blocks.sh
awk '
    /^```sh[[:space:]]*$/ { inside = 1; printf "echo \"== README line %d\"\n", NR; next }
    /^```/ && inside       { inside = 0; next }
    inside                 { print }
' "$README" > "$script"
blocks=$(grep -c '^echo "== README line' "$script" || true)
if [ "$blocks" -eq 0 ]; then
    echo "check.sh: no \`\`\`sh block in $README" >&2
    exit 1
fi

# The blocks run in a process group of their own, so that a stand-in panel a block
# started in the background ends with the check, whatever the outcome.
GROUP=
cleanup() { [ -n "$GROUP" ] && kill -- "-$GROUP" 2>/dev/null || true; }
trap cleanup EXIT

# The blocks see the folders a reader has after `make run`: bin/, drivers/ and
# plugins/ one level up.
setsid bash -euo pipefail "$script" > "$WORK/readme-output.txt" 2>&1 < /dev/null &
GROUP=$!
if wait "$GROUP"; then
    echo "README: $blocks command blocks ran"
    exit 0
fi
echo "README: a command block failed; its output ends:" >&2
tail -n 30 "$WORK/readme-output.txt" >&2
exit 1
