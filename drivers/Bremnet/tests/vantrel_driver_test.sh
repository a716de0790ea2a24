#!/bin/sh
# The Quarnet serial driver through `vantrel driver`, as a person checks addresses:
# every answer (standard output, error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Bremnet.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "Entry                                    Number  Name                                     Driver
Quarnet                                      38  Quarnet                                  Bremnet.dll
rc=0" list
check "table:  Holding registers
offset: 00010 (raw 10)
rc=0" parse Quarnet hr00010
check "vantrel driver: The external address specified has too many characters, it should be 7 characters max for the table Holding registers
rc=1" parse Quarnet HR000010
check "table:  %IG Table
offset: 001 (raw 1)
rc=0" parse Quarnet %IG001 --model 2
check "vantrel driver: The external address is too short, at least 2 characters are needed to determin the table type
rc=1" parse Quarnet %A --model 2
check "table:  TFBP Table
offset: 1 (raw 1)
rc=0" parse Quarnet TFBP1 --model 4
check "vantrel driver: The table %Q is not valid on the device Kelvo I/O, KXB-D63
rc=1" parse Quarnet %Q00 --model 8
check "HR00010
rc=0" address Quarnet "Holding registers" 10
check "PWM01
rc=0" address Quarnet "PWM Table" 1 --model 4
check "00 11 00 00
rc=0" compress Quarnet CL00017
check "02 FF FF 00
rc=0" compress Quarnet HR65535
check "02 15 27 00
rc=0" compress Quarnet %R0005 --model 2
check "02 33 02 00
rc=0" compress Quarnet A3 --model 4
check "02 21 02 3F
rc=0" compress Quarnet RTC4 --model 4
check "03 02 00 01
rc=0" compress Quarnet %I17 --model 9
check "
note: the address is not valid on model 7 (Kelvo I/O, KXB-D61): The offset specified is out of range, the valid range is 00-15 for the selected table
rc=0" compress Quarnet %I17 --model 7
check "2 read only
rc=0" advice Quarnet IN00001
check "vantrel driver: The device address specified has too many characters, it should be 3 characters max
rc=1" device Quarnet 1000

# The data-logging controller's form is 264 bytes long; with no logging text set
# everything after the address is zero.
logged=$("$VANTREL" driver compress Quarnet %RL0001 --model 3)
count=$(printf '%s\n' "$logged" | wc -w)
case "$logged" in
"04 11 27 00 00 00 00 00 00"*) [ "$count" -eq 264 ] || fail "logged form has $count bytes" "$logged" ;;
*) fail "logged form" "$logged" ;;
esac

models=$("$VANTREL" driver models Quarnet)
case "$models" in
*"12  Kelvo I/O, KXB-T71"*"   3    8   4   0   8"*"   8    8   8   8   8   8   8   4   0   0   8   8   8"*"  12    8   8   8   8   8   8   8   8   8   4   4   0"*) ;;
*) fail "warning matrix" "$models" ;;
esac
tables=$("$VANTREL" driver tables Quarnet --model 4)
case "$tables" in
*"== RTC Table"*"1 char hex with increment 1"*"Table base unit:	Byte"*"== PWM Table"*"Offset range:	01-10"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
