#!/bin/sh
# The compact controller driver through `vantrel driver`: every answer (standard
# output, error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Ambrey.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  TA Table
offset: 012 (raw 12)
rc=0" parse "Ambrey FEC" TA12
check "vantrel driver: The table TX is not valid on the device 
rc=1" parse "Ambrey FEC" TX12
check "M0100
rc=0" address "Ambrey FEC" "M Table" 100
check "02 D2 04
rc=0" compress "Ambrey FEC" M1234
tables=$("$VANTREL" driver tables "Ambrey FEC")
case "$tables" in
*"== E Table"*"Inputs"*"== TA Table"*"Switch-Off Timer Status"*"== ZW Table"*"Counter Word"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
