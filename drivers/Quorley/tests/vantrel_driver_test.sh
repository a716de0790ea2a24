#!/bin/sh
# The message-text slave driver through `vantrel driver`: every answer (standard output, error text and
# exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Quorley.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  M Table
offset: 07 (raw 7)
rc=0" parse "Quorley Protocol" m7
check "vantrel driver: The offset specified is out of range, the valid range is 00-15 for the selected table
rc=1" parse "Quorley Protocol" M16
check "M15
rc=0" address "Quorley Protocol" "M Table" 15
check "0F 28 00 02 03 20
rc=0" compress "Quorley Protocol" M15

tables=$("$VANTREL" driver tables "Quorley Protocol")
case "$tables" in
*"== M Table"*"Message Texts"*"00-15"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
