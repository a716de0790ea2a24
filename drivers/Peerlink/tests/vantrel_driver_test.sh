#!/bin/sh
# The panel-to-panel master driver through `vantrel driver`: every answer (standard output, error text and
# exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Peerlink.dll
. "$(dirname "$0")/../../common/testing/vantrel_driver_check.sh"

check "table:  Input registers
offset: 00100 (raw 100)
rc=0" parse "Peerlink Protocol" ir100
check "vantrel driver: The external address is too short, at least 2 characters are needed to determin the table type
rc=1" parse "Peerlink Protocol" C
check "vantrel driver: The table CX is not valid on the device 
rc=1" parse "Peerlink Protocol" CX1
check "02 40 9C
rc=0" compress "Peerlink Protocol" HR40000
check "2 read only
rc=0" advice "Peerlink Protocol" IN1
check "CL00001
rc=0" address "Peerlink Protocol" Coils 1

tables=$("$VANTREL" driver tables "Peerlink Protocol")
case "$tables" in
*"== Coils"*"Internal digital data"*"== Inputs"*"Digital inputs"*"== Holding registers"*"Internal analog data"*"== Input registers"*"Analog inputs"*) ;;
*) fail "tables" "$tables" ;;
esac

finish
