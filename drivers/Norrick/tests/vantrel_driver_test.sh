#!/bin/sh
# The MPI driver through `vantrel driver`: every answer (standard output, error
# text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Norrick.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

D="Siemens Norrick MPI"
check "table:  I
offset: 00010 (raw 10)
rc=0" parse "$D" E10
check "vantrel driver: The 6th character in the external address should be a full stop
rc=1" parse "$D" DB10.00004
check "vantrel driver: The table DB011 is not valid on the device 
rc=1" parse "$D" DB011.00004
check "I00010
rc=0" address "$D" I 10
check "05 00 00 05 00 00 02 00
rc=0" compress "$D" C00005
tables=$("$VANTREL" driver tables "$D")
case "$tables" in
*"== I"*"Inputs table"*"== T"*"Timers table"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
