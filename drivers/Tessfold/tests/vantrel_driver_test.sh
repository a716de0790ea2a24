#!/bin/sh
# The FX programming-port driver through `vantrel driver`: every answer (standard
# output, error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Tessfold.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

D="Mitsubishi FX PP"
check "table:  X Table
offset: 017 (raw 15)
rc=0" parse "$D" X17
check "table:  M Table (512-767)
offset: 0600 (raw 600)
rc=0" parse "$D" M600 --model 3
check "vantrel driver: The table M Table (512-767) is not valid on the device FX0N
rc=1" parse "$D" M600
check "X017
rc=0" address "$D" "X Table" 15
check "08 4A 1F FF 00
rc=0" compress "$D" D8010 --model 4
models=$("$VANTREL" driver models "$D")
case "$models" in
*"1  FX0N"*"4  FX2N"*"   1    0   6   6   6"*) ;;
*) fail "models and warnings" "$models" ;;
esac
tables=$("$VANTREL" driver tables "$D" --model 4)
case "$tables" in
*"== X Table"*"Inputs"*"== M Table (2816-3071)"*"Auxilary Relays"*"== D Table (8000-8255)"*"Special Data Registers"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
