#!/bin/sh
# The panel-to-panel slave driver through `vantrel driver`: every answer (standard output, error text and
# exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Tarrowin.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  Registers
offset: 012 (raw 12)
rc=0" parse "Tarrowin Protocol" r12
check "vantrel driver: The offset specified is out of range, the valid range is 001-800 for the selected table
rc=1" parse "Tarrowin Protocol" B801
check "00 F4 01
rc=0" compress "Tarrowin Protocol" R500
check "01 05 00
note: the address is not valid on model 0 (): The table X is not valid on the device 
rc=0" compress "Tarrowin Protocol" X5

tables=$("$VANTREL" driver tables "Tarrowin Protocol")
case "$tables" in
*"== Bits"*"Digital data"*"001-800"*"== Registers"*"Analogue Data"*"001-500"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
