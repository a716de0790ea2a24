#!/bin/sh
# The PLC series driver through `vantrel driver`: every answer (standard output,
# error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Cadwell.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  WM Table
offset: 999 (raw 999)
rc=0" parse Cadwell WM999
check "vantrel driver: The table B is not valid on the device 
rc=1" parse Cadwell BQ1
check "BY200
rc=0" address Cadwell "BY Table" 200
check "01 C8 00
rc=0" compress Cadwell Y200
tables=$("$VANTREL" driver tables Cadwell)
case "$tables" in
*"== X Table"*"External inputs"*"== WM Table"*"Internal memory as words"*"== TP Table"*"Timer counter preset"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
