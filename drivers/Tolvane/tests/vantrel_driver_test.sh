#!/bin/sh
# The V-series and Tolvane drivers through `vantrel driver`, as a person checks
# addresses: every answer (standard output, error text and exit code) against the
# expected text. Tolvane's fourth model answers with the V-series tables.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
VANTREL=$1
REGDRIVER=$2
KS_DRIVER_DIR=$3
KS_REGISTRY_DIR=$(mktemp -d)
export KS_DRIVER_DIR KS_REGISTRY_DIR
trap 'rm -rf "$KS_REGISTRY_DIR"' EXIT
"$REGDRIVER" Corran.dll Tolvane.dll >/dev/null || { echo "regdriver failed"; exit 1; }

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

V18="ZEL V18P3, V52P, V96R"
TOLVANE="Tolvane4, Tolvane6, Tolvane7 & Corran7"
LOADER="Tolvane Series Loader"

check "Entry                                    Number  Name                                     Driver
Tolvane Series Loader                        15  Tolvane4, Tolvane6, Tolvane7 & Corran7 Loader Tolvane.dll
Tolvane4, Tolvane6, Tolvane7 & Corran7        3  Tolvane4, Tolvane6, Tolvane7 & Corran7   Tolvane.dll
ZEL V18P3, V52P, V96R                         2  ZEL V18P3, V52P, V96R                    Corran.dll
rc=0" list

# The V-series driver.
check "table:  P Inputs Table
offset: 0007 (raw 7)
rc=0" parse "$V18" P0007
check "table:  P Outputs Table
offset: 0012 (raw 8)
rc=0" parse "$V18" P0012
check "vantrel driver: The ZEL V18P3 has two 'P' tables, P inputs range from 0000-0007, and P outputs range from 0010-0015. The offset specified is in neither range.
rc=1" parse "$V18" P0009
check "table:  P Table
offset: 0009 (raw 9)
rc=0" parse Corran.dll P0009 --model 2
check "vantrel driver: The table Q is not valid on the device ZEL V18P3
rc=1" parse "$V18" Q0001
check "table:  T0 Table
offset: 047 (raw 47)
rc=0" parse "$V18" y0470
check "vantrel driver: The offset specified is missing a delimiter 0
rc=1" parse "$V18" Y0471
check "Y0470
rc=0" address "$V18" "T0 Table" 47
check "00 0F 00 0F
rc=0" compress "$V18" M015F
check "07 3F 00
rc=0" compress "$V18" D0063
check "05 0C 00 00
rc=0" compress "$V18" X0120
check "device address FF: valid, packed FF

Offset components:
2 char hex with increment 1

Offset range:	00-FF
rc=0" device "$V18" FF
check "2 read only
rc=0" advice "$V18" F0003

# The Tolvane driver, under both of its entries.
check "table:  %QX Table
offset: 1.2.63 (raw 703)
rc=0" parse "$TOLVANE" %QX1.2.63
check "vantrel driver: The offset specified is out of range, the valid range is 0.0.00-0.3.63 for the selected table
rc=1" parse "$TOLVANE" %QX1.2.63 --model 3
check "vantrel driver: The table %XW is not valid on the device Tolvane4
rc=1" parse "$LOADER" %XW0001
check "vantrel driver: The external address is too short, at least 3 characters are needed to determin the table type
rc=1" parse "$LOADER" %Q
check "01 00 01 02 3F
rc=0" compress "$TOLVANE" %QX1.2.63
check "00 02 FF 0B 00 00
rc=0" compress "$TOLVANE" %MW3071
check "%MW04095
rc=0" address Tolvane.dll "%MW Table" 4095 --model 2
# Corran7: the V-series tables through the derived driver.
check "table:  D Table
offset: 0063 (raw 63)
rc=0" parse "$TOLVANE" D0063 --model 4
check "vantrel driver: The table % is not valid on the device Corran7
rc=1" parse "$TOLVANE" %MW0001 --model 4
check "07 3F 00
rc=0" compress "$TOLVANE" D0063 --model 4
check "device address FF: valid, packed FF

Offset components:
2 char hex with increment 1

Offset range:	00-FF
rc=0" device "$LOADER" FF --model 4
check "vantrel driver: The offset specified has a decimal component which is not a valid decimal number
rc=1" device "$LOADER" FF

models=$("$VANTREL" driver models "$TOLVANE")
case "$models" in
*"   4  Corran7"*"   3    2   0   0   9"*"   4    9   9   9   0"*) ;;
*) echo "FAIL: Tolvane models"; echo "$models"; failures=$((failures + 1)) ;;
esac
tables=$("$VANTREL" driver tables "$TOLVANE" --model 4)
case "$tables" in
"model 4 (Corran7)"*"== M Table"*"Offset range:	0000-191F"*"== D Table"*"Offset range:	0000-4999"*"Max block size:	29"*) ;;
*) echo "FAIL: Corran7 tables"; failures=$((failures + 1)) ;;
esac

[ "$failures" -eq 0 ] && echo "all answers as expected"
exit "$failures"
