#!/bin/sh
# The smart relay driver through `vantrel driver`, as a person checks addresses:
# every answer (standard output, error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Quillon.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "Entry                                    Number  Name                                     Driver
Quillon                                      34  Quillon                                  Quillon.dll
rc=0" list
check "table:  TFBP Table
offset: 1 (raw 1)
rc=0" parse Quillon TFBP1
check "table:  HMI Table
offset: 01/0 (raw 5)
rc=0" parse Quillon hmi01/0
check "vantrel driver: The table Z is not valid on the device Quillon RS232
rc=1" parse Quillon Z1
check "table:  Z Table
offset: 1 (raw 1)
rc=0" parse Quillon Z1 --model 2
check "vantrel driver: The external address is too short, at least 1 characters are needed to determin the table type
rc=1" parse Quillon ""
check "U2C/3
rc=0" address Quillon "U Table" 179
check "00 01 00
rc=0" compress Quillon T1
check "11 05 08
rc=0" compress Quillon U05/3
check "16 0F 10
rc=0" compress Quillon HMI0F/4
check "1F F0 00
rc=0" compress Quillon DRF0 --model 3
check "3 write only
rc=0" advice Quillon TFBP1
check "0 usable
rc=0" advice Quillon TFBP01 --model 3
check "device address 99: valid, packed 63

Offset components:
2 char decimal with increment 1    

Offset range:	00-250
rc=0" device Quillon 99
check "vantrel driver: The device address specified has too many characters, it should be 2 characters max
rc=1" device Quillon 100

models=$("$VANTREL" driver models Quillon)
case "$models" in
*"3  Quillon RS232 V3"*"   1    0   4   8"*"   2    4   0   8"*"   3    8   8   0"*) ;;
*) fail "warning matrix" "$models" ;;
esac
tables=$("$VANTREL" driver tables Quillon --model 3)
case "$tables" in
*"== U Table"*"2 char hex with increment 1"*"/"*"1 char decimal with increment 1"*"== AQ Table"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
