#!/bin/sh
# The serial module driver through `vantrel driver`: every answer (standard output, error text and
# exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Dunmarrow.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  Data table
offset: 0 (raw 0)
rc=0" parse Dunmarrow d0
check "vantrel driver: The offset specified is out of range, the valid range is 0-0 for the selected table
rc=1" parse Dunmarrow D1 --model 2
check "01 00
rc=0" compress Dunmarrow V0
check "2 read only
rc=0" advice Dunmarrow D0
check "vantrel driver: The device address specified has too many characters, it should be 1 characters max
rc=1" device Dunmarrow 10
models=$("$VANTREL" driver models Dunmarrow)
case "$models" in
*"1  Serial Temperature Module"*"2  DIP Module"*"   1    0   0"*"   2    0   0"*) ;;
*) fail "models and warnings" "$models" ;;
esac

tables=$("$VANTREL" driver tables "Dunmarrow")
case "$tables" in
*"== Device table"*"Device diagnostics"*"== Data table"*"Device data"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
