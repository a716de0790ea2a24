#!/bin/sh
# The I/O module driver through `vantrel driver`: every answer (standard output,
# error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Wendle.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  Analog Data
offset: 7 (raw 7)
rc=0" parse Wendle A7 --model 11
check "vantrel driver: the address names a table that model 13 (1013 Analog) does not have
rc=1" parse Wendle D0 --model 13
check "vantrel driver: The offset specified is out of range, the valid range is 0-7 for the selected table
rc=1" parse Wendle A8 --model 11
check "01 07 00
rc=0" compress Wendle A7 --model 11
models=$("$VANTREL" driver models Wendle)
case "$models" in
*"1  1050 Digital"*"17  1021 Analog"*) ;;
*) fail "models" "$models" ;;
esac
tables=$("$VANTREL" driver tables Wendle --model 14)
case "$tables" in
*"== Digital Data"*"Digital inputs and outputs"*"== Analog Data"*"Analog inputs and outputs"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
