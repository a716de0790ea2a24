#!/bin/sh
# The KF3 driver through `vantrel driver`: every answer (standard output, error
# text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Orvell.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

D="Allen Bradley KF3 (DH485)"
check "table:  B3
offset: 004/15 (raw 79)
rc=0" parse "$D" b3:004/15
check "vantrel driver: The external address should contain a colon after the table name
rc=1" parse "$D" N7012
check "N7:012
rc=0" address "$D" N7 12
check "01 03 03 04 00 0F
rc=0" compress "$D" B3:004/15
tables=$("$VANTREL" driver tables "$D")
case "$tables" in
*"== O0"*"Outputs table"*"== N7"*"Integers table"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
