#!/bin/sh
# The register device driver through `vantrel driver`: every answer (standard output, error text and
# exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Lunmore.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  Holding registers
offset: 00012 (raw 12)
rc=0" parse "Lunmore Protocol" hr12
check "vantrel driver: The external address specified has too many characters, it should be 7 characters max for the table Holding registers
rc=1" parse "Lunmore Protocol" HR123456
check "01 41 9C
rc=0" compress "Lunmore Protocol" FR40001
check "01 41 9C
rc=0" compress "Lunmore Protocol" fr40001

tables=$("$VANTREL" driver tables "Lunmore Protocol")
case "$tables" in
*"== Holding registers"*"Internal analog data"*"== Floating registers"*"Word swapped analog data for floating point items"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
