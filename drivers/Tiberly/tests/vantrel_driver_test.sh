#!/bin/sh
# The host-link PLC driver through `vantrel driver`: every answer (standard output,
# error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Tiberly.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  DM Table
offset: 00100 (raw 100)
rc=0" parse Tiberly dm100
check "table:  TCP Table
offset: 00005 (raw 5)
rc=0" parse Tiberly TCP5
check "vantrel driver: The table XY is not valid on the device Single Link Device
rc=1" parse Tiberly XY12
check "TCP00005
rc=0" address Tiberly "TCP Table" 5
check "0A 05 00
rc=0" compress Tiberly TCP00005
check "3 write only
rc=0" advice Tiberly SC0
tables=$("$VANTREL" driver tables Tiberly)
case "$tables" in
*"== MM Table"*"PLC type"*"== TC Table"*"Timer and counter status table"*"== TCP Table"*"Timer and counter table"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
