#!/bin/sh
# The numbered-table device driver through `vantrel driver`: every answer (standard
# output, error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Prestor.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  Table 5
offset: 74 (raw 74)
rc=0" parse Prestor T05:74
check "vantrel driver: The table T5:1 is not valid on the device 
rc=1" parse Prestor T5:12
check "T11:240
rc=0" address Prestor "Table 11" 240
check "05 F0 00
rc=0" compress Prestor T11:240
tables=$("$VANTREL" driver tables Prestor)
case "$tables" in
*"== Table 4"*"Firmware"*"== Table 69"*"Time"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
