#!/bin/sh
# The USS master driver through `vantrel driver`: every answer (standard output,
# error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Castimer.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  STW Table
offset: 0 (raw 0)
rc=0" parse Castimer stw0
check "vantrel driver: The external address is too short, at least 3 characters are needed to determin the table type
rc=1" parse Castimer ST
check "vantrel driver: The table S is not valid on the device 
rc=1" parse Castimer SX12
check "vantrel driver: The offset specified is out of range, the valid range is 1-1 for the selected table
rc=1" parse Castimer HSW0
check "P007
rc=0" address Castimer "P Table" 7
check "00 7B 00
rc=0" compress Castimer P123
check "04 01 00
rc=0" compress Castimer HIW1
check "2 read only
rc=0" advice Castimer ZSW0
check "0 usable
rc=0" advice Castimer STW0

tables=$("$VANTREL" driver tables "Castimer")
case "$tables" in
*"== P Table"*"Drive Parameters"*"== STW Table"*"Control Word Bits"*"== ZSW Table"*"Status Word Bits"*"read only"*"== HSW Table"*"Frequency Set Point"*"== HIW Table"*"Frequency Current Value"*"read only"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
