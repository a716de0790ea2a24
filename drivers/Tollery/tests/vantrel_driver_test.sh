#!/bin/sh
# The memory-key reader driver through `vantrel driver`: every answer (standard output, error text and
# exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Tollery.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  Logged Data Table
offset: 00100 (raw 100)
rc=0" parse "Serial Tollery" l100
check "vantrel driver: The offset specified is out of range, the valid range is 00000-65534 for the selected table
rc=1" parse "Serial Tollery" D65535
check "03 FE FF
rc=0" compress "Serial Tollery" R65534
check "04 01 00
rc=0" compress "Serial Tollery" K1
check "vantrel driver: The device address specified has too many characters, it should be 1 characters max
rc=1" device "Serial Tollery" 10

tables=$("$VANTREL" driver tables "Serial Tollery")
case "$tables" in
*"== Data Table"*"Key data"*"== Logged Data Table"*"Key data in log format"*"== Write Data Index"*"Current write position in logged data"*"== Read Data Index"*"Current read position in logged data"*"== Key Control Table"*"Special Key Control Data Items"*"00000-00001"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
