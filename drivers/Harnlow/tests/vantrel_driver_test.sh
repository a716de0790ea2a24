#!/bin/sh
# The drive driver through `vantrel driver`: every answer (standard output, error
# text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Harnlow.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

D="Control Techniques Drives"
check "table:  Menu 1
offset: 05 (raw 5)
rc=0" parse "$D" 0105
check "vantrel driver: The table 21 is not valid on the device 
rc=1" parse "$D" 2150
check "vantrel driver: The external address is too short, at least 2 characters are needed to determine the table type
rc=1" parse "$D" 0
check "1005
rc=0" address "$D" "Menu 10" 5
check "0E 16
rc=0" compress "$D" 1422
check "2 read only
rc=0" advice "$D" 1010
check "0 usable
rc=0" advice "$D" 1030
tables=$("$VANTREL" driver tables "$D")
case "$tables" in
*"== Menu 1"*"Speed References"*"== Menu 10"*"Drive Status"*"== Menu 20"*"UD70 Application Menu"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
