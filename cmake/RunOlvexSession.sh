#!/usr/bin/env bash
# Runs one olvex session against the probe simulator, driven by the session
# driver preloaded into it (Identify, the reference editor's file, Exit),
# without a display and with HOME set to a scratch directory.
#   RunOlvexSession.sh PROBESIM DRIVER OLVEX HOME
set -euo pipefail
probesim=$1 driver=$2 olvex=$3 home=$4

mkdir -p "$home"
chmod 700 "$home" # also the runtime directory, which Qt wants private
link=$(mktemp -u /tmp/olvex-session-probe.XXXXXX)
"$probesim" --link "$link" >/dev/null &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true; wait "$simulator" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done

# The working directory must play no part in where files go.
cd "$home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$home" \
    QT_QPA_PLATFORM=offscreen LD_PRELOAD="$driver" \
    timeout 120 "$olvex" --admin --device "$link"
