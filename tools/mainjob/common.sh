# Shared by the main job and its benchmark: a work folder with a registry of its own,
# stand-in protocol files, and stand-in panels started and stopped.
# Expects BUILD (the build folder) and WORK (the work folder) to be set.

BIN=$BUILD/bin
SERIAL_PORT=COM9

say() { printf '\n== %s\n' "$*"; }
step() { printf '   $ %s\n' "${*#"$BIN/"}"; "$@"; }

# A fresh work folder, a copy of the build's registry (its registered drivers) and the
# stand-in protocol files; exports what vantrel and panelsim read.
setup_work() {
    rm -rf "$WORK"
    mkdir -p "$WORK/registry" "$WORK/protocols" "$WORK/panels/serial" "$WORK/panels/network"
    chmod 700 "$WORK/registry"
    WORK=$(cd "$WORK" && pwd)
    export KS_REGISTRY_DIR=$WORK/registry
    export KS_DRIVER_DIR=$BUILD/drivers
    cp "$BUILD/registry/HKEY_LOCAL_MACHINE.reg" "$KS_REGISTRY_DIR/"
    # The panels' protocol files come with the panel runtime, which is not part of
    # this suite: stand-ins, one per protocol number and port.
    local n name port
    for n in $(seq 0 40); do
        name=$(printf '%04d' "$n")
        echo "stand-in protocol file $name" > "$WORK/protocols/$name.pro"
        for port in 1 2 3 4; do
            echo "stand-in protocol file $name, port $port" > "$WORK/protocols/${name}_0$port.pro"
        done
    done
    printf '\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location]\n"Location"="%s"\n' \
        "$WORK/protocols" >> "$KS_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
}

SIMS=()
stop_panels() {
    local pid
    for pid in "${SIMS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    SIMS=()
}

# The first line a panel prints once it is ready.
ready() {
    local _
    for _ in $(seq 100); do
        [ -s "$1" ] && { head -n 1 "$1"; return; }
        sleep 0.1
    done
    echo "panelsim did not start: $(cat "$1")" >&2
    exit 1
}

# A panel on a pseudo-terminal entered as $SERIAL_PORT; sets SERIAL_DEVICE.
start_serial_panel() {
    "$BIN/panelsim" --register "$SERIAL_PORT" --folder "$WORK/panels/serial" --software 2.4 --revision B \
        > "$WORK/panels/serial.txt" &
    SIMS+=($!)
    SERIAL_DEVICE=$(ready "$WORK/panels/serial.txt")
}

# A panel on the loopback; sets NET to the address and options vantrel needs. A
# networked panel already holds its protocol file and sends it back with an upload;
# it ends its list of files by not answering, so a short wait keeps uploads short.
# Both panels run software 2.4, which keeps the panel model's full count of system
# points, as the sample project holds them.
start_net_panel() {
    echo "stand-in panel runtime protocol" > "$WORK/panels/network/0018.pro"
    "$BIN/panelsim" --net-port 0 --folder "$WORK/panels/network" --software 2.4 --revision B \
        > "$WORK/panels/network.txt" &
    SIMS+=($!)
    local line
    line=$(ready "$WORK/panels/network.txt")
    NET="127.0.0.1:${line#port } --timeout ${NET_TIMEOUT:-1000}"
}
