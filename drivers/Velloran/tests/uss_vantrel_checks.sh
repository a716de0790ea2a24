# The answers of `vantrel driver` that the USS drivers of both roles share, sourced
# by each role's vantrel_driver_test.sh after it set DRIVER_FILE, ENTRY (the
# registered entry), READ_ONLY_WORD and WRITABLE_WORD (the process words that the
# role may and may not write).
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  STW Table
offset: 0 (raw 0)
rc=0" parse "$ENTRY" stw0
check "vantrel driver: The external address is too short, at least 3 characters are needed to determin the table type
rc=1" parse "$ENTRY" ST
check "vantrel driver: The table S is not valid on the device 
rc=1" parse "$ENTRY" SX12
check "vantrel driver: The offset specified is out of range, the valid range is 1-1 for the selected table
rc=1" parse "$ENTRY" HSW0
check "P007
rc=0" address "$ENTRY" "P Table" 7
check "00 7B 00
rc=0" compress "$ENTRY" P123
check "04 01 00
rc=0" compress "$ENTRY" HIW1
check "2 read only
rc=0" advice "$ENTRY" "$READ_ONLY_WORD"
check "0 usable
rc=0" advice "$ENTRY" "$WRITABLE_WORD"

tables=$("$VANTREL" driver tables "$ENTRY")
case "$tables" in
*"== P Table"*"Drive Parameters"*"== STW Table"*"Control Word Bits"*"== ZSW Table"*"Status Word Bits"*"== HSW Table"*"Frequency Set Point"*"== HIW Table"*"Frequency Current Value"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
