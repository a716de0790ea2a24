#!/bin/sh
# The node-box driver through `vantrel driver`: every answer (standard output, error
# text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Marlock.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "Models:
No model-change warnings.
rc=0" models "Marlock Protocol"
check "table:  Data Table
offset: 012 (raw 12)
rc=0" parse "Marlock Protocol" d12
check "vantrel driver: The external address specified has too many characters, it should be 4 characters max for the table Data Table
rc=1" parse "Marlock Protocol" D1234
check "vantrel driver: The external address is too short, at least 1 characters are needed to determin the table type
rc=1" parse "Marlock Protocol" ""
check "D007
rc=0" address "Marlock Protocol" "Data Table" 7
check "FF
rc=0" compress "Marlock Protocol" D255
check "0 usable
rc=0" advice "Marlock Protocol" D1
check "vantrel driver: The offset specified is out of range, the valid range is 0-0 for the selected table
rc=1" device "Marlock Protocol" 1
tables=$("$VANTREL" driver tables "Marlock Protocol")
case "$tables" in
*"== Data Table"*"Node Box Data"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
