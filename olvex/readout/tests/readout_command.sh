#!/usr/bin/env bash
# The readout command as a user runs it: the real program, no display, the
# simulated probe on a pseudo-terminal. Arguments: olvex probesim
set -u
olvex=$1
probesim=$2
work=$(mktemp -d)
sim=""
trap '[ -n "$sim" ] && kill $sim 2>/dev/null; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_DATA_HOME=$work/data HOME=$work
failures=0
check() { # name, condition...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

start_probe() {
  [ -n "$sim" ] && kill $sim 2>/dev/null && wait $sim 2>/dev/null
  rm -f "$work/probe"
  "$probesim" --link "$work/probe" "$@" >/dev/null &
  sim=$!
  for _ in $(seq 50); do [ -e "$work/probe" ] && return; sleep 0.1; done
}

mkdir -p "$work/casts"
"$olvex" --upload-all "$work/casts" --bogus >"$work/out" 2>"$work/err"
check "bad arguments exit 3 with the usage" [ $? -eq 3 ]
check "the usage is printed" grep -q "Usage: olvex --upload-all DIR" "$work/err"

"$olvex" --upload-all "$work/casts" --device "$work/nothing-here" >"$work/out" 2>"$work/err"
check "a port that cannot be opened exits 2" [ $? -eq 2 ]

start_probe --cast 5 --cast 12 --cast 3 --bad-line 2:4:1
"$olvex" --upload-all "$work/casts" --device "$work/probe" -b 115200 >"$work/out" 2>"$work/err"
status=$?
cat "$work/out"
check "every cast read: exit 0" [ $status -eq 0 ]
check "one line per cast" [ "$(grep -c '^CAST000[123].txt .* ok$' "$work/out")" -eq 3 ]
check "the cast with a bad line is whole" grep -q '^CAST0002.txt 12/12 ok$' "$work/out"

"$olvex" --upload-all "$work/casts" --device "$work/probe" -b 115200 >"$work/out2" 2>"$work/err"
status=$?
check "a second run exits 0" [ $status -eq 0 ]
check "a second run reads nothing" [ "$(grep -c ' on disk$' "$work/out2")" -eq 3 ]

start_probe --cast 3000 --baud 9600
mkdir -p "$work/stopped"
"$olvex" --upload-all "$work/stopped" --device "$work/probe" -b 115200 >"$work/out3" 2>"$work/err3" &
olvexPid=$!
for _ in $(seq 100); do [ -s "$work/stopped/CAST0001.txt" ] && break; sleep 0.1; done
sleep 1
kill -INT $olvexPid
wait $olvexPid
status=$?
cat "$work/out3"
check "Ctrl+C exits 1" [ $status -eq 1 ]
check "Ctrl+C leaves the cast partial and says so" grep -q '^CAST0001.txt [0-9]*/3000 partial: interrupted$' "$work/out3"
check "the partial file ends after a whole line" [ "$(tail -c 2 "$work/stopped/CAST0001.txt" | od -An -c | tr -d ' ')" = '\r\n' ]

check "no settings file was written" [ ! -e "$(dirname "$olvex")/Olvex.ini" -o "$(dirname "$olvex")/Olvex.ini" -ot "$work/casts" ]
echo "$failures failed"
[ $failures -eq 0 ]
