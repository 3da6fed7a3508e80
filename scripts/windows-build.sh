#!/usr/bin/env bash
# Builds the Windows x86-64 zip of olvex and interpolate on Debian 12.
#
#   scripts/windows-build.sh [--qtbase SRC] [--qtserialport SRC] [--qtcharts SRC]
#                            [--cache DIR] [--jobs N]
#
# SRC is an archive path or an http(s) address. Without one the Qt modules come
# from Qt's download site, and Qt Base from Debian's source package qt6-base
# (Qt's own archive with its bundled zlib, pcre2, freetype, harfbuzz, libpng and
# libjpeg, which a Windows build needs). The same settings may come from the
# environment: QTBASE_SRC, QTSERIALPORT_SRC, QTCHARTS_SRC, OLVEX_WINDOWS_CACHE,
# OLVEX_WINDOWS_JOBS.
#
# Qt for Windows, libvterm and GoogleTest are built once into the cache (kept
# outside the tree, reused when present); the programs and the test programs
# into build-windows/; the folder to ship into dist/olvex-windows-x64/ and
# dist/olvex-windows-x64.zip. The whole first build takes about half an hour on
# two cores; run it under nice on a shared machine.
set -euo pipefail

qt_version=6.4.2
qt_upstream=https://download.qt.io/archive/qt/${qt_version%.*}/$qt_version/submodules
qtbase_src=${QTBASE_SRC:-}
qtserialport_src=${QTSERIALPORT_SRC:-$qt_upstream/qtserialport-everywhere-src-$qt_version.tar.xz}
qtcharts_src=${QTCHARTS_SRC:-$qt_upstream/qtcharts-everywhere-src-$qt_version.tar.xz}
cache=${OLVEX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/olvex-qt6-windows}
jobs=${OLVEX_WINDOWS_JOBS:-$(nproc)}

while [ $# -gt 0 ]; do
  case $1 in
    --qtbase) qtbase_src=$2; shift 2 ;;
    --qtserialport) qtserialport_src=$2; shift 2 ;;
    --qtcharts) qtcharts_src=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "windows-build: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
case $cache/ in
  "$root"/*) echo "windows-build: the cache must lie outside the source tree" >&2; exit 2 ;;
esac
qt_prefix=$cache/qt-$qt_version-mingw-w64
deps_prefix=$cache/deps-mingw-w64
toolchain=$cache/mingw-w64-x86_64.cmake   # a copy: Qt's installed files refer to it
build=$root/build-windows
dist_name=olvex-windows-x64
dist=$root/dist/$dist_name
triplet=x86_64-w64-mingw32

say() { printf '\n== %s\n' "$*"; }
took() { local s=$(( $(date +%s) - $1 )); printf '%dm%02ds' $((s / 60)) $((s % 60)); }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local packages=(cmake ninja-build pkg-config curl xz-utils zip
                  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
                  qt6-base-dev qt6-base-dev-tools libgtest-dev
                  wine64 xvfb imagemagick x11-utils xdotool xclip fonts-dejavu-core patch)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src entry; Debian's images ship without one.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  say "Adding a deb-src entry for bookworm main"
  as_root tee /etc/apt/sources.list.d/olvex-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  as_root apt-get update
}

# Prints the path of an archive: SRC itself, or SRC downloaded into the cache.
fetch() {
  local src=$1 file
  case $src in
    http://*|https://*)
      file=$cache/downloads/${src##*/}
      if [ ! -f "$file" ]; then
        mkdir -p "$cache/downloads"
        curl -fL --retry 3 -o "$file.part" "$src" >&2 && mv "$file.part" "$file"
      fi
      echo "$file" ;;
    *) [ -f "$src" ] || { echo "windows-build: no archive $src" >&2; exit 1; }
       readlink -f "$src" ;;
  esac
}

# Prints the path of Qt's own archive of a Debian source package's upstream.
debian_orig() {
  local package=$1 dir=$cache/downloads/debian-$1 orig
  orig=$(ls "$dir"/*.orig.tar.* 2>/dev/null | head -n 1 || true)
  if [ -z "$orig" ]; then
    ensure_deb_src >&2
    mkdir -p "$dir"
    (cd "$dir" && apt-get source --download-only "$package" >&2)
    orig=$(ls "$dir"/*.orig.tar.* | head -n 1)
  fi
  echo "$orig"
}

# Unpacks ARCHIVE into DIR (replacing it) and drops the archive's top folder.
unpack() {
  rm -rf "$2" && mkdir -p "$2"
  tar -xf "$1" -C "$2" --strip-components=1
}

# A Qt module's build that was stopped (Ctrl+C, a reboot) goes on where it
# stopped: its configured build directory is kept until it is installed.
configured() { [ -f "$cache/build/$1/build.ninja" ]; }

build_qtbase() {
  local stamp=$qt_prefix/.olvex-qtbase-done src=$cache/src/qtbase
  [ -f "$stamp" ] && { echo "Qt Base $qt_version for Windows: cached in $qt_prefix"; return 0; }
  if configured qtbase; then
    say "Going on with the Qt Base build in $cache/build/qtbase"
  else
    local archive
    if [ -n "$qtbase_src" ]; then archive=$(fetch "$qtbase_src"); else archive=$(debian_orig qt6-base); fi
    say "Building Qt Base $qt_version for Windows from $archive"
    unpack "$archive" "$src"
    # Without OpenGL, isSoftwareGl() refers to the dynamic-GL helpers that are not built.
    sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
    configure_qtbase "$src"
  fi
  cmake --build "$cache/build/qtbase" -j "$jobs"
  cmake --install "$cache/build/qtbase"
  touch "$stamp"
}

configure_qtbase() { # SOURCE_DIR
  local off=() f
  for f in opengl dbus sql network printsupport concurrent xml icu system_zlib tabletevent; do
    off+=("-DFEATURE_$f=OFF")
  done
  rm -rf "$cache/build/qtbase"
  cmake -S "$1" -B "$cache/build/qtbase" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "${off[@]}"
}

# Builds a Qt module with the Windows Qt's own qt-cmake.
build_qt_module() {
  local name=$1 src_setting=$2 stamp=$qt_prefix/.olvex-$1-done
  [ -f "$stamp" ] && { echo "$name $qt_version for Windows: cached"; return 0; }
  if ! configured "$name"; then
    local archive
    archive=$(fetch "$src_setting")
    say "Building $name $qt_version for Windows from $archive"
    unpack "$archive" "$cache/src/$name"
    rm -rf "$cache/build/$name"
    "$qt_prefix/bin/qt-cmake" -S "$cache/src/$name" -B "$cache/build/$name" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  fi
  cmake --build "$cache/build/$name" -j "$jobs"
  cmake --install "$cache/build/$name"
  touch "$stamp"
}

# libvterm has no CMake build of its own: its few C files are compiled here,
# with a pkg-config file as the Linux package has.
build_libvterm() {
  local stamp=$deps_prefix/.olvex-libvterm-done src=$cache/src/libvterm obj=$cache/build/libvterm
  [ -f "$stamp" ] && { echo "libvterm for Windows: cached"; return 0; }
  say "Building libvterm for Windows"
  unpack "$(debian_orig libvterm)" "$src"
  local t
  # Release archives carry the generated character-set tables; a checkout
  # has only their sources.
  for t in "$src"/src/encoding/*.tbl; do
    if [ -f "$t" ] && [ ! -f "${t%.tbl}.inc" ]; then perl "$src/tbl2inc_c.pl" "$t" > "${t%.tbl}.inc"; fi
  done
  rm -rf "$obj" && mkdir -p "$obj" "$deps_prefix/lib/pkgconfig" "$deps_prefix/include"
  local c
  for c in "$src"/src/*.c; do
    $triplet-gcc-posix -O2 -std=c99 -w -I"$src/include" -c "$c" -o "$obj/$(basename "${c%.c}").o"
  done
  $triplet-ar rcs "$deps_prefix/lib/libvterm.a" "$obj"/*.o
  cp "$src"/include/*.h "$deps_prefix/include/"
  cat > "$deps_prefix/lib/pkgconfig/vterm.pc" <<PC
prefix=$deps_prefix
Name: vterm
Description: Abstract VT220/xterm/ECMA-48 emulation library
Version: $(sed -n 's/^VERSION=//p' "$src/Makefile")
Libs: -L\${prefix}/lib -lvterm
Cflags: -I\${prefix}/include
PC
  touch "$stamp"
}

# GoogleTest from the sources Debian's libgtest-dev ships.
build_googletest() {
  local stamp=$deps_prefix/.olvex-googletest-done
  [ -f "$stamp" ] && { echo "GoogleTest for Windows: cached"; return 0; }
  say "Building GoogleTest for Windows"
  rm -rf "$cache/build/googletest"
  cmake -S /usr/src/googletest -B "$cache/build/googletest" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$deps_prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  cmake --build "$cache/build/googletest" -j "$jobs"
  cmake --install "$cache/build/googletest"
  touch "$stamp"
}

build_programs() {
  say "Building olvex, interpolate and the test programs for Windows"
  PKG_CONFIG_LIBDIR=$deps_prefix/lib/pkgconfig "$qt_prefix/bin/qt-cmake" -S "$root" -B "$build" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$deps_prefix" -DCMAKE_FIND_ROOT_PATH="$deps_prefix" \
      -DOLVEX_BUILD_TESTS=ON -DOLVEX_WERROR=ON
  cmake --build "$build" -j "$jobs"
}

# The DLLs a Windows program or library loads, found in the Qt and MinGW
# folders, with the DLLs those load in turn; system DLLs are left out.
runtime_dirs() {
  echo "$qt_prefix/bin"
  dirname "$($triplet-gcc-posix -print-file-name=libstdc++-6.dll)"
  dirname "$($triplet-gcc-posix -print-file-name=libwinpthread-1.dll)"
  echo "/usr/$triplet/lib"
}
bundled_dlls() {
  local queue=("$@") seen=" " file name dir
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}; queue=("${queue[@]:1}")
    for name in $($triplet-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      case $seen in *" ${name,,} "*) continue ;; esac
      seen+="${name,,} "
      while read -r dir; do
        if [ -f "$dir/$name" ]; then
          echo "$dir/$name"; queue+=("$dir/$name"); break
        fi
      done < <(runtime_dirs)
    done
  done | sort -u
}

lay_out_dist() {
  say "Laying out $dist"
  rm -rf "$dist" "$dist.zip"
  mkdir -p "$dist/platforms" "$dist/styles"
  cp "$build/olvex/olvex.exe" "$build/interpolate/interpolate.exe" "$root/data/Olvex.rtf" "$dist/"
  cp "$qt_prefix/plugins/platforms/qwindows.dll" "$dist/platforms/"
  cp "$qt_prefix"/plugins/styles/*.dll "$dist/styles/"
  local dll
  for dll in $(bundled_dlls "$dist"/*.exe "$dist"/platforms/*.dll "$dist"/styles/*.dll); do
    cp "$dll" "$dist/"
  done
  sed 's/$/\r/' "$root/data/windows/README.txt" > "$dist/README.txt"
  (cd "$root/dist" && rm -f "$dist_name.zip" && zip -qr "$dist_name.zip" "$dist_name")
  echo "$dist.zip: $(du -h "$dist.zip" | cut -f1) ($(du -sh "$dist" | cut -f1) unpacked)"
}

install_packages
cp "$root/cmake/mingw-w64-x86_64.cmake" "$toolchain.new"
cmp -s "$toolchain.new" "$toolchain" 2>/dev/null && rm "$toolchain.new" || mv "$toolchain.new" "$toolchain"

start=$(date +%s)
build_qtbase
build_qt_module qtserialport "$qtserialport_src"
build_qt_module qtcharts "$qtcharts_src"
build_libvterm
build_googletest
echo "Qt, libvterm and GoogleTest for Windows ready in $(took "$start")"
build_programs
lay_out_dist
echo "Windows build done in $(took "$start")"
