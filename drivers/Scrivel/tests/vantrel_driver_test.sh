#!/bin/sh
# The text-file data source driver through `vantrel driver`: every answer (standard
# output, error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Scrivel.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  HH:MM
offset: 0012 (raw 12)
rc=0" parse Scrivel t12
check "table:  HH:MM:SS
offset: 0012 (raw 12)
rc=0" parse Scrivel T12
check "vantrel driver: The table d is not valid on the device CSV File
rc=1" parse Scrivel d12
check "vantrel driver: The offset specified is out of range, the valid range is 0000-8190 for the selected table
rc=1" parse Scrivel t8191
check "table:  D Table
offset: 8191 (raw 8191)
rc=0" parse Scrivel D8191 --model 2
check "vantrel driver: the address names a table that model 2 (XML File) does not have
rc=1" parse Scrivel t12 --model 2
check "t0012
rc=0" address Scrivel "HH:MM" 12
check "2 read only
rc=0" advice Scrivel s1

bytes=$("$VANTREL" driver compress Scrivel D0100)
count=$(printf '%s\n' "$bytes" | wc -w)
case "$bytes" in
"00 64 00 00 00"*) [ "$count" -eq 259 ] || fail "form has $count bytes" "$bytes" ;;
*) fail "form" "$bytes" ;;
esac
models=$("$VANTREL" driver models Scrivel)
case "$models" in
*"1  CSV File"*"2  XML File"*"   1    0   4"*"   2    0   4"*) ;;
*) fail "models and warnings" "$models" ;;
esac

tables=$("$VANTREL" driver tables "Scrivel")
case "$tables" in
*"== D Table"*"Data Elements"*"0000-8191"*"== HH:MM"*"Two fields combined as a time, HH:MM"*"== Schedule HH:MM"*"Schedule HH:MM"*"== HH:MM:SS"*"Three fields combined as a time, HH:MM:SS"*"== Schedule HH:MM:SS"*"Bit data, true when HH:MM:SS is now"*"== X Table"*"Control Data"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
