#!/bin/sh
# The tag reader driver through `vantrel driver`: every answer (standard output, error text and
# exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Ebbridge.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  T Table
offset: 05 (raw 5)
rc=0" parse Ebbridge t5
check "vantrel driver: The offset specified is out of range, the valid range is 000-112 for the selected table
rc=1" parse Ebbridge S113
check "01 70 00
rc=0" compress Ebbridge S112
check "03 00 00
rc=0" compress Ebbridge N0
check "2 read only
rc=0" advice Ebbridge N0

tables=$("$VANTREL" driver tables "Ebbridge")
case "$tables" in
*"== T Table"*"Tag Data"*"== S Table"*"String Data"*"== C Table"*"Control Data"*"== N Table"*"Unique Identifier"*"read only"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
