#!/bin/bash
# vantrel browse without a display: the window commands say so plainly and the
# others still run; a table that does not exist is named with the ones that do.
set -u
vantrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KS_REGISTRY_DIR=$work
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "FAIL: $*"; exit 1; }

"$vantrel" --help >/dev/null || fail "--help needs no display"
"$vantrel" db create "$work/p.mdb" >/dev/null || fail "db create"

out=$("$vantrel" browse "$work/p.mdb" NoSuchTable 2>&1) && fail "an unknown table was accepted"
[[ $out == *"no table 'NoSuchTable' (tables: "*"CKSSystemRec"* ]] || fail "unknown table: $out"

out=$("$vantrel" browse "$work/p.mdb" CKSSystemRec 2>&1) && fail "browse ran without a display"
[[ $out == *"needs a display"* ]] || fail "no display: $out"

out=$("$vantrel" browse "$work/missing.mdb" CKSSystemRec 2>&1) && fail "a missing project was accepted"
out=$("$vantrel" browse 2>&1); [[ $? == 2 && $out == *"usage: vantrel browse"* ]] || fail "usage: $out"

out=$("$vantrel" driver sheet 2>&1) && fail "driver sheet without a driver"
echo "vantrel browse: 5 passed, 0 failed"
