#!/bin/sh
# The PPI driver through `vantrel driver`: every answer (standard output, error
# text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Hollin.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

D="Siemens Hollin PPI"
check "table:  V Table
offset: 0100 (raw 100)
rc=0" parse "$D" V100
check "vantrel driver: The offset specified is out of range, the valid range is 0-7 for the selected table
rc=1" parse "$D" I8
check "V00123
rc=0" address "$D" "V Table" 123 --model 8
check "04 FF FF 00
rc=0" compress "$D" V65535 --model 8
models=$("$VANTREL" driver models "$D")
case "$models" in
*"1  212"*"8  Other"*) ;;
*) fail "models" "$models" ;;
esac
tables=$("$VANTREL" driver tables "$D")
case "$tables" in
*"== I Table"*"Discrete Inputs"*"== SM Table"*"Special Memory"*"== TS Table"*"Timer Status"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
