#!/bin/sh
# The drive driver through `vantrel driver`, as a person checks addresses: every
# answer (standard output, error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
VANTREL=$1
REGDRIVER=$2
KS_DRIVER_DIR=$3
KS_REGISTRY_DIR=$(mktemp -d)
export KS_DRIVER_DIR KS_REGISTRY_DIR
trap 'rm -rf "$KS_REGISTRY_DIR"' EXIT
"$REGDRIVER" Ossaret.dll >/dev/null || { echo "regdriver failed"; exit 1; }

failures=0
# check "<expected output>" <arguments...>: output is stdout and stderr together, then "rc=<code>".
check() {
    expected=$1
    shift
    actual=$("$VANTREL" driver "$@" 2>&1; echo "rc=$?")
    if [ "$actual" != "$expected" ]; then
        printf 'FAIL: vantrel driver %s\n--- expected\n%s\n--- actual\n%s\n' "$*" "$expected" "$actual"
        failures=$((failures + 1))
    fi
}

check "Entry                                    Number  Name                                     Driver
Ossaret                                       5  Ossaret                                  Ossaret.dll
rc=0" list
check "table:  F Table
offset: 42 (raw 42)
rc=0" parse Ossaret F42
check "vantrel driver: The offset specified is out of range, the valid range is 00-42 for the selected table
rc=1" parse Ossaret F43
check "vantrel driver: The table J is not valid on the device QDR Inverter
rc=1" parse Ossaret J10
check "table:  J Table
offset: 10 (raw 10)
rc=0" parse Ossaret J10 --model 3
check "vantrel driver: The table f is not valid on the device QDR Inverter
rc=1" parse Ossaret.dll f01
check "vantrel driver: The external address is too short, at least 1 characters are needed to determin the table type
rc=1" parse Ossaret ""
check "F07
rc=0" address Ossaret "F Table" 7
check "vantrel driver: The offset specified is out of range, the valid range is 00-42 for the selected table
rc=1" address Ossaret "F Table" 43
check "04 0C
rc=0" compress Ossaret H12
check "00 0A
note: the address is not valid on model 1 (QDR Inverter): The table J is not valid on the device QDR Inverter
rc=0" compress Ossaret J10
check "0F 05
rc=0" compress Ossaret b05 --model 5
check "1 not available
rc=0" advice Ossaret F19
check "2 read only
rc=0" advice Ossaret H35
check "2 read only
rc=0" advice Ossaret M05 --model 4
check "device address 31: valid, packed 1F

Offset components:
2 char decimal with increment 1    

Offset range:	01-31
rc=0" device Ossaret 31
check "vantrel driver: The offset specified is out of range, the valid range is 01-31 for the selected table
rc=1" device Ossaret 32
check "vantrel driver: The device address specified has too many characters, it should be 2 characters max
rc=1" device Ossaret 100
check "vantrel driver: The driver name '../Ossaret.dll' is not a bare library name
rc=1" parse ../Ossaret.dll F01
check "vantrel driver: no protocol 'Nope' is registered (see 'vantrel driver list')
rc=1" parse Nope F01

models=$("$VANTREL" driver models Ossaret)
case "$models" in
*"   2    0   0   6   6   6"*"   5    6   6   6   6   0"*) ;;
*) echo "FAIL: warning matrix"; echo "$models"; failures=$((failures + 1)) ;;
esac
tables=$("$VANTREL" driver tables Ossaret --model 1)
case "$tables" in
*"== H Table"*"The following ranges are read only:"*"31-39"*"== M Table"*"The whole table is read only"*) ;;
*) echo "FAIL: tables"; failures=$((failures + 1)) ;;
esac

[ "$failures" -eq 0 ] && echo "all answers as expected"
exit "$failures"
