#!/usr/bin/env bash
# Tests the Windows build of scripts/windows-build.sh under Wine:
#
#   scripts/windows-test.sh [--tests-only | --smoke-only]
#
# 1. Every cross-built test program (build-windows/**/*_tests.exe) runs under
#    Wine on Qt's offscreen platform. Wine passes no QT_* variable to Windows
#    programs, so the test programs' own main() picks offscreen, and a
#    Windows Qt's offscreen platform reads fonts only from its lib/fonts
#    folder: the DejaVu fonts are linked there.
# 2. A smoke test of dist/olvex-windows-x64/olvex.exe on Xvfb against the
#    Linux build's probe simulator, reached as COM5 through a link in the
#    Wine prefix's dosdevices: the window opens, "VT" typed reaches the probe
#    and its prompt comes back (marked and copied from the terminal),
#    Identify names the simulated probe, and cast 1 uploads to a file
#    byte-identical to the one the Linux build's olvex uploads from the same
#    simulated probe; then interpolate.exe opens and fits. The Windows
#    programs run under a German (decimal-comma) locale.
#
#    Wine 8 (Debian 12's) cannot tell a Windows program that serial bytes
#    have arrived: WaitCommEvent blocks its caller when the OVERLAPPED has no
#    event, as Qt Serial Port's has, and its completion never reaches a
#    completion port. The smoke test's copy of the program therefore gets a
#    Qt6SerialPort.dll built with scripts/wine-qtserialport-input-poll.patch,
#    which polls the input queue instead; everything else is the zip's.
# Prints a summary as ctest does; exits non-zero when a test failed.
#
# Needs the Linux build (scripts/build.sh) for probesim and the reference
# olvex. Settings from the environment: OLVEX_WINDOWS_CACHE (as for
# windows-build.sh), OLVEX_WINEPREFIX (default build-windows/wine, created on
# first use), OLVEX_TEST_DISPLAY (default :71), OLVEX_SHOTS (a directory that
# receives the smoke test's screenshots).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${OLVEX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/olvex-qt6-windows}
qt_prefix=$cache/qt-6.4.2-mingw-w64
build=$root/build-windows
dist=$root/dist/olvex-windows-x64
linux_build=$root/build
display=${OLVEX_TEST_DISPLAY:-:71}
shots=${OLVEX_SHOTS:-$build/smoke/shots}
wine=/usr/lib/wine/wine64
triplet=x86_64-w64-mingw32
export WINEPREFIX=${OLVEX_WINEPREFIX:-$build/wine}
export WINEDEBUG=-all
run_tests=1
run_smoke=1
case ${1:-} in
  --tests-only) run_smoke=0 ;;
  --smoke-only) run_tests=0 ;;
  '') ;;
  *) echo "windows-test: unknown argument $1" >&2; exit 2 ;;
esac

names=()
results=()
elapsed=()

# The Windows form of a Linux path, as Wine's drive Z: shows it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Records one test's outcome: record NAME SECONDS STATUS
record() {
  names+=("$1"); elapsed+=("$2"); results+=("$3")
  local n=${#names[@]} dots
  dots=$(printf '%*s' $((40 - ${#1})) '' | tr ' ' '.')
  printf '%3d Test #%d: %s %s %8s  %s sec\n' "$n" "$n" "$1" "$dots" "$3" "$2"
}

seconds_since() { echo "$(( $(date +%s%N) / 1000000 - $1 ))" | awk '{printf "%.2f", $1 / 1000}'; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Builds (once, in the cache) the Qt Serial Port DLL the smoke test runs on.
wine_serialport_dll=$cache/wine-serialport/Qt6SerialPort.dll
prepare_wine_serialport() {
  local patch=$root/scripts/wine-qtserialport-input-poll.patch src=$cache/src/qtserialport-wine
  [ -f "$wine_serialport_dll" ] && [ "$wine_serialport_dll" -nt "$patch" ] && return 0
  echo "Building Qt6SerialPort.dll for Wine"
  rm -rf "$src" "$cache/build/qtserialport-wine"
  cp -r "$cache/src/qtserialport" "$src"
  patch -s -d "$src" -p1 < "$patch"
  "$qt_prefix/bin/qt-cmake" -S "$src" -B "$cache/build/qtserialport-wine" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF > /dev/null
  cmake --build "$cache/build/qtserialport-wine" > /dev/null
  mkdir -p "$(dirname "$wine_serialport_dll")"
  cp "$cache/build/qtserialport-wine/bin/Qt6SerialPort.dll" "$wine_serialport_dll"
}

prepare_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
  fi
  # The Qt, MinGW and GoogleTest DLLs the test programs load.
  local dirs=("$qt_prefix/bin"
              "$(dirname "$($triplet-gcc-posix -print-file-name=libstdc++-6.dll)")"
              "$(dirname "$($triplet-gcc-posix -print-file-name=libwinpthread-1.dll)")") d path=
  for d in "${dirs[@]}"; do path+="$(winpath "$d");"; done
  export WINEPATH=$path
  mkdir -p "$qt_prefix/lib/fonts"
  ln -sf /usr/share/fonts/truetype/dejavu/*.ttf "$qt_prefix/lib/fonts/"
}

run_test_programs() {
  local program name start status
  while read -r program; do
    name=$(basename "$program")
    start=$(now_ms)
    if (cd "$(dirname "$program")" &&
        timeout 600 "$wine" "$program" --gtest_brief=1 > "$build/$name.log" 2>&1); then
      status=Passed
    else
      status=Failed
    fi
    record "$name" "$(seconds_since "$start")" "$status"
    [ "$status" = Passed ] || tail -n 30 "$build/$name.log" | sed 's/^/    /'
  done < <(find "$build" -name '*_tests.exe' -not -path '*/smoke/*' | sort)
}

# --- smoke test -----------------------------------------------------------

xvfb_pid=
sim_pid=
app_pid=
cleanup() {
  for pid in $app_pid $sim_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  # Whatever still runs in the private prefix.
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# Waits up to SECONDS for a command to succeed.
wait_for() {
  local seconds=$1; shift
  local end=$(( $(date +%s) + seconds ))
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -ge "$end" ] && return 1
    sleep 0.5
  done
}

# Waits (up to two minutes) until the files in DIR stop growing.
wait_until_steady() {
  local before=-1 now i
  for i in $(seq 60); do
    now=$(du -sb "$1" | cut -f1)
    [ "$now" = "$before" ] && return 0
    before=$now
    sleep 2
  done
  return 1
}

window_named() { xdotool search --onlyvisible --name "$1" | head -n 1 | grep .; }
shot() { mkdir -p "$shots"; import -display "$display" -window root "$shots/$1.png"; }
keys() { xdotool key --delay 150 "$@"; sleep 0.5; }

start_simulator() { # LINK LOG
  rm -f "$1"
  "$linux_build/tools/probesim/probesim" --link "$1" --cast 40 --cast 7 --show-commands > "$2" 2>&1 &
  sim_pid=$!
  wait_for 10 test -L "$1"
}

stop_run() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  app_pid= sim_pid=
}

# The text at the top of the terminal, as a user marks it with the mouse and
# copies it with Edit > "Copy selection to clipboard": terminal_text WINDOW
terminal_text() {
  # A copy that fails must not read what an earlier run left there.
  printf 'nothing copied' | xclip -selection clipboard
  xdotool mousemove --window "$1" 4 62 mousedown 1 sleep 0.3 mousemove --window "$1" 200 90 \
      sleep 0.3 mousemove --window "$1" 400 140 sleep 0.3 mouseup 1
  keys alt Right Down Return
  xclip -o -selection clipboard 2>/dev/null || true
}

# Opens the Probe menu with the keyboard and picks an item: pick_probe_menu
# KEYS... (Down opens the menu on its first item, Identify).
pick_probe_menu() {
  keys alt
  keys Right Right Right Down "$@" Return
}

# Drives one olvex (already started, its window shown) through the steps and
# records them: drive LABEL SIMLOG UPLOAD_DIR UPLOAD_DIR_AS_THE_PROGRAM_SEES_IT
drive() {
  local label=$1 log=$2 dir=$3 dir_seen=$4 start window
  start=$(now_ms)
  window=$(window_named "Terminal Emulation" || true)
  if [ -z "$window" ]; then
    record "$label: window opens" "$(seconds_since "$start")" Failed; return
  fi
  record "$label: window opens" "$(seconds_since "$start")" Passed
  # Wine's serial layer reports RTS/CTS on a pseudo-terminal as only half
  # set, and the program says it works without it.
  local notice
  if wait_for 5 window_named "^Warning$"; then
    notice=$(window_named "^Warning$")
    shot "$label-flow-notice"
    xdotool windowfocus --sync "$notice" 2>/dev/null || true
    keys Return
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 1

  start=$(now_ms)
  xdotool type --delay 150 VT; keys Return
  sleep 2
  shot "$label-terminal"
  if grep -qx 'RX VT' "$log" && terminal_text "$window" | grep -q 'cmd>'; then
    record "$label: VT typed gets the prompt" "$(seconds_since "$start")" Passed
  else
    record "$label: VT typed gets the prompt" "$(seconds_since "$start")" Failed
  fi

  start=$(now_ms)
  pick_probe_menu
  if wait_for 30 window_named "Probe Serial Number: 10234"; then
    record "$label: Identify names the probe" "$(seconds_since "$start")" Passed
  else
    record "$label: Identify names the probe" "$(seconds_since "$start")" Failed
  fi
  sleep 1
  shot "$label-identified"

  start=$(now_ms)
  pick_probe_menu Up Up
  if ! wait_for 20 window_named "^Upload Cast"; then
    shot "$label-upload-missing"
    record "$label: cast 1 uploads" "$(seconds_since "$start")" Failed; return
  fi
  sleep 3   # the cast list arrives from the probe
  # The list has the focus: Home selects cast 1; Tab reaches the directory.
  keys Home Tab ctrl+a
  xdotool type --delay 50 "$dir_seen"
  keys alt+u
  if wait_for 60 compgen -G "$dir/*" && wait_until_steady "$dir"; then
    shot "$label-uploaded"
    record "$label: cast 1 uploads" "$(seconds_since "$start")" Passed
  else
    shot "$label-upload-failed"
    record "$label: cast 1 uploads" "$(seconds_since "$start")" Failed
  fi
}

run_smoke_test() {
  local smoke=$build/smoke
  rm -rf "$smoke"
  mkdir -p "$smoke/linux" "$smoke/linux-casts" "$smoke/windows-casts"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  wait_for 10 xdpyinfo

  # The Linux build's olvex as a portable copy, in the Windows style so that
  # the same keys reach its menus.
  cp "$linux_build/olvex/olvex" "$root/data/Olvex.rtf" "$smoke/linux/"
  start_simulator "$smoke/linux/probe" "$smoke/linux-sim.log"
  QT_QPA_PLATFORM=xcb "$smoke/linux/olvex" --device "$smoke/linux/probe" -style Windows \
      > "$smoke/linux-olvex.log" 2>&1 &
  app_pid=$!
  wait_for 30 window_named "Terminal Emulation" || true
  drive linux "$smoke/linux-sim.log" "$smoke/linux-casts" "$smoke/linux-casts"
  stop_run

  # The Windows program from the folder the zip holds, on COM5, as a user
  # whose numbers have a decimal comma (Wine takes the user's locale from
  # LC_ALL): the cast file must still be the Linux one, byte for byte.
  cp -r "$dist" "$smoke/windows"
  cp "$wine_serialport_dll" "$smoke/windows/"
  start_simulator "$WINEPREFIX/dosdevices/com5" "$smoke/windows-sim.log"
  (cd "$smoke/windows" && LC_ALL=de_DE.UTF-8 exec "$wine" olvex.exe -p 5 > "$smoke/windows-olvex.log" 2>&1) &
  app_pid=$!
  wait_for 60 window_named "Terminal Emulation" || true
  drive windows "$smoke/windows-sim.log" "$smoke/windows-casts" "$(winpath "$smoke/windows-casts")"
  stop_run

  local start file ok=Passed
  start=$(now_ms)
  (cd "$smoke/windows" && LC_ALL=de_DE.UTF-8 exec "$wine" interpolate.exe > "$smoke/interpolate.log" 2>&1) &
  app_pid=$!
  if wait_for 60 window_named "Interpolation - best fit"; then
    sleep 2
    # Calculate, for the plot of the fit over the points.
    xdotool mousemove --window "$(window_named "Interpolation - best fit")" 296 234 click 1
    sleep 2
    shot windows-interpolate
    record "windows: interpolate window opens" "$(seconds_since "$start")" Passed
  else
    record "windows: interpolate window opens" "$(seconds_since "$start")" Failed
  fi
  kill "$app_pid" 2>/dev/null || true
  app_pid=

  start=$(now_ms)
  file=$(ls "$smoke/linux-casts" | head -n 1)
  if [ -z "$file" ] || ! cmp "$smoke/linux-casts/$file" "$smoke/windows-casts/$file"; then ok=Failed; fi
  record "cast file identical to the Linux build's" "$(seconds_since "$start")" "$ok"
  echo "    Linux:   $(cd "$smoke/linux-casts" && ls -l --time-style=+ | tail -n +2)"
  echo "    Windows: $(cd "$smoke/windows-casts" && ls -l --time-style=+ | tail -n +2)"
}

echo "Test project $build (Windows programs under Wine)"
total_start=$(now_ms)
prepare_wine
[ $run_tests -eq 1 ] && run_test_programs
[ $run_smoke -eq 1 ] && prepare_wine_serialport && run_smoke_test

failed=0
for r in "${results[@]}"; do [ "$r" = Passed ] || failed=$((failed + 1)); done
total=${#results[@]}
echo
echo "$(( total == 0 ? 0 : (total - failed) * 100 / total ))% tests passed, $failed tests failed out of $total"
echo
echo "Total Test time (real) = $(seconds_since "$total_start") sec"
if [ $failed -gt 0 ]; then
  echo
  echo "The following tests FAILED:"
  for i in "${!results[@]}"; do
    [ "${results[$i]}" = Passed ] || printf '\t%3d - %s (Failed)\n' $((i + 1)) "${names[$i]}"
  done
  exit 1
fi
