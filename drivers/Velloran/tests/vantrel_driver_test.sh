#!/bin/sh
# The USS slave driver through `vantrel driver`: every answer (standard output,
# error text and exit code) against the expected text.
# Usage: vantrel_driver_test.sh <vantrel> <regdriver> <driver folder>
set -u
DRIVER_FILE=Velloran.dll
ENTRY=Velloran
READ_ONLY_WORD=STW0
WRITABLE_WORD=ZSW0
. "$(dirname "$0")/../../Velloran/tests/uss_vantrel_checks.sh"
