#!/bin/bash
# What showing a continuous stream of text lines costs the terminal window:
# CPU time of two olvex builds ("before" and "after") side by side, on the same
# machine in the same run, each with its window shown on a private Xvfb
# display and connected to the probe simulator streaming data lines.
#
# Usage:
#   bench/drawing_cost.sh [options] BEFORE_OLVEX AFTER_OLVEX
# Options:
#   -t SECONDS   measured time of each run (default 20)
#   -w SECONDS   warm-up before each measurement (default 3)
#   -r ROUNDS    before/after pairs, alternating (default 2)
#   -b BAUD      line speed of the stream (default 115200)
#   -s PROBESIM  the simulator (default: build/tools/probesim/probesim next to
#                this script's tree)
#
# For each run it prints the CPU seconds (utime + stime from /proc/PID/stat)
# the olvex process used over the measured time, as a percentage of one core,
# and at the end the mean of each build and the ratio before/after. When
# xterm is installed it also measures a reference: xterm running `cat` on the
# simulator's line set raw with stty (xterm, its shell and cat together); the
# reference is skipped without xterm, which is no dependency of the project.
# The load average is printed before and after, since a busy machine inflates
# every figure.
#
# Each binary is copied into a temporary directory of its own and started
# there, so that both start from the same (absent) settings file and nothing
# is written beside the builds.
#
# A "before" binary from an earlier commit, e.g. bd77e4c:
#   git worktree add /tmp/olvex-before bd77e4c
#   cmake -S /tmp/olvex-before -B /tmp/olvex-before/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build /tmp/olvex-before/build --target olvex
#   bench/drawing_cost.sh /tmp/olvex-before/build/olvex/olvex build/olvex/olvex
#   git worktree remove /tmp/olvex-before
# Never run by ctest: it needs Xvfb and takes minutes.
set -euo pipefail

seconds=20
warmup=3
rounds=2
baud=115200
here=$(cd "$(dirname "$0")/.." && pwd)
probesim="$here/build/tools/probesim/probesim"

while getopts "t:w:r:b:s:h" option; do
    case $option in
    t) seconds=$OPTARG ;;
    w) warmup=$OPTARG ;;
    r) rounds=$OPTARG ;;
    b) baud=$OPTARG ;;
    s) probesim=$OPTARG ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -ne 2 ]; then
    echo "usage: $0 [-t SECONDS] [-w SECONDS] [-r ROUNDS] [-b BAUD] [-s PROBESIM] BEFORE_OLVEX AFTER_OLVEX" >&2
    exit 2
fi
for program in "$1" "$2" "$probesim"; do
    [ -x "$program" ] || { echo "not an executable: $program" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 2; }

work=$(mktemp -d /tmp/drawing-cost.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/before" "$work/after"
cp "$1" "$work/before/olvex"
cp "$2" "$work/after/olvex"

# A display nobody uses.
display=
for n in $(seq 70 200); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
export DISPLAY=":$display"

link="$work/probe"
"$probesim" --link "$link" --stream-lines "$baud" >"$work/probesim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [ -e "$link" ] && break
    sleep 0.1
done
[ -e "$link" ] || { echo "the simulator did not start" >&2; cat "$work/probesim.log" >&2; exit 1; }

ticks=$(getconf CLK_TCK)

# utime + stime, in clock ticks, of a process and all its descendants.
cpu_ticks() {
    cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" '
        {
            pid = $1
            # The command name may hold blanks: count fields from its ") ".
            line = $0
            sub(/.*\) /, "", line)
            split(line, f, " ")
            parent[pid] = f[2]
            cpu[pid] = f[12] + f[13]
        }
        END {
            for (p in cpu)
                for (q = p; q + 0 > 1; q = parent[q])
                    if (q == root) {
                        total += cpu[p]
                        break
                    }
            print total + 0
        }'
}

# Runs one program in the background, measures it, ends it; prints CPU %.
measure() {
    local pid=$1 start end
    sleep "$warmup"
    start=$(cpu_ticks "$pid")
    sleep "$seconds"
    end=$(cpu_ticks "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v t="$((end - start))" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

run_olvex() {
    local which=$1
    (cd "$work/$which" && QT_QPA_PLATFORM=xcb exec ./olvex --device "$link" -b "$baud") \
        >"$work/$which.log" 2>&1 &
    measure $!
}

run_reference() {
    xterm -geometry 87x44 -e sh -c "stty raw -echo <'$link'; exec cat '$link'" >"$work/xterm.log" 2>&1 &
    measure $!
}

echo "machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "stream: $baud baud; each run: ${warmup} s warm-up, ${seconds} s measured"
before_sum=0
after_sum=0
reference_sum=0
reference_runs=0
for round in $(seq "$rounds"); do
    b=$(run_olvex before)
    echo "round $round  before     $b % of a core"
    a=$(run_olvex after)
    echo "round $round  after      $a % of a core"
    before_sum=$(awk -v x="$before_sum" -v y="$b" 'BEGIN { print x + y }')
    after_sum=$(awk -v x="$after_sum" -v y="$a" 'BEGIN { print x + y }')
    if command -v xterm >/dev/null; then
        r=$(run_reference)
        echo "round $round  reference  $r % of a core (xterm + cat)"
        reference_sum=$(awk -v x="$reference_sum" -v y="$r" 'BEGIN { print x + y }')
        reference_runs=$((reference_runs + 1))
    fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v b="$before_sum" -v a="$after_sum" -v n="$rounds" -v r="$reference_sum" -v m="$reference_runs" 'BEGIN {
    printf "mean before %.2f %%, after %.2f %%", b / n, a / n
    if (m > 0)
        printf ", reference %.2f %%", r / m
    if (a > 0)
        printf "; before/after %.2f", b / a
    printf "\n"
}'
