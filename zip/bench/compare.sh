#!/usr/bin/env bash
# Times `zip -9` and `unzip` on the same 1 MiB script text that zip_bench packs,
# so the README can put the two side by side. Usage: compare.sh <build folder> [runs]
set -euo pipefail
build=${1:?usage: compare.sh <build folder> [runs]}
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/zip_bench" --write-sample="$work/sample.txt"

ms_per_run() {  # command...; prints the mean wall time of one run in ms
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@"; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.1f", ns / n / 1e6 }'
}

pack() { rm -f "$work/s.zip"; (cd "$work" && zip -9 -q s.zip sample.txt); }
unpack() { unzip -o -q "$work/s.zip" -d "$work/out"; }

pack
echo "zip -9 : $(ms_per_run pack) ms per run, archive $(stat -c %s "$work/s.zip") bytes"
echo "unzip  : $(ms_per_run unpack) ms per run"
