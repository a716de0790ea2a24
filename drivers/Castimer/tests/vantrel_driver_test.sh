#!/bin/sh
# The USS master driver through `vantrel driver`: every answer (standard output,
# error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Castimer.dll
ENTRY=Castimer
READ_ONLY_WORD=ZSW0
WRITABLE_WORD=STW0
. "$(dirname "$0")/../../Velloran/tests/uss_vantrel_checks.sh"
