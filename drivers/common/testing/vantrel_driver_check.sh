# Sourced by the drivers' vantrel checks: a private registry holding the driver's
# registration, and check(), which runs `vantrel driver` and compares every answer
# (standard output and error text together, then "rc=<exit code>").
# The sourcing script is called as: <script> <vantrel> <regdriver> <driver folder>
# and sets DRIVER_FILE (the registered file name, "Bremnet.dll") before sourcing.
VANTREL=$1
REGDRIVER=$2
KS_DRIVER_DIR=$3
KS_REGISTRY_DIR=$(mktemp -d)
export KS_DRIVER_DIR KS_REGISTRY_DIR
trap 'rm -rf "$KS_REGISTRY_DIR"' EXIT
"$REGDRIVER" "$DRIVER_FILE" >/dev/null || { echo "regdriver failed"; exit 1; }

failures=0
# check "<expected output>" <arguments...>
check() {
    expected=$1
    shift
    actual=$("$VANTREL" driver "$@" 2>&1; echo "rc=$?")
    if [ "$actual" != "$expected" ]; then
        printf 'FAIL: vantrel driver %s\n--- expected\n%s\n--- actual\n%s\n' "$*" "$expected" "$actual"
        failures=$((failures + 1))
    fi
}

# fail "<what>" "<output>": a check made by the script itself failed.
fail() {
    echo "FAIL: $1"
    printf '%s\n' "$2"
    failures=$((failures + 1))
}

finish() {
    [ "$failures" -eq 0 ] && echo "all answers as expected"
    exit "$failures"
}
