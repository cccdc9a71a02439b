#!/bin/bash
# Cross-builds the Windows x86_64 static libraries from Debian's source packages into a cached prefix.
#
#   deps/build-deps.sh                 build the prefix unless the cache already holds it; print its path
#   deps/build-deps.sh --print-prefix  print where the prefix for this recipe lives (builds nothing)
#
# The prefix lives under ${QV_CACHE_DIR:-~/.cache/quorvane}/deps-<hash>, where <hash> is taken over this
# script and the toolchain file, so it is rebuilt only when the recipe changes. Third-party sources are
# fetched with `apt-get source` and never enter the work tree.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TOP=$(cd "$HERE/.." && pwd)
TOOLCHAIN=$TOP/cmake/mingw-w64-x86_64.cmake
CACHE_ROOT=${QV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane}
RECIPE_HASH=$(cat "${BASH_SOURCE[0]}" "$TOOLCHAIN" | sha256sum | cut -c1-16)
ROOT=$CACHE_ROOT/deps-$RECIPE_HASH
PREFIX=$ROOT/prefix
JOBS=${JOBS:-$(nproc)}

if [ "${1:-}" = "--print-prefix" ]; then echo "$PREFIX"; exit 0; fi

mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/deps.lock"
flock 9   # one build of the prefix at a time; a second caller waits and then finds it complete

if [ -f "$PREFIX/.complete" ]; then echo "$PREFIX"; exit 0; fi

SRC=$ROOT/src; BLD=$ROOT/build; LOGS=$ROOT/logs
rm -rf "$ROOT"
mkdir -p "$SRC" "$BLD" "$LOGS" "$PREFIX/lib" "$PREFIX/include" "$PREFIX/bin"
HOST=x86_64-w64-mingw32
CC=$HOST-gcc-posix; CXX=$HOST-g++-posix; AR=$HOST-ar
SUDO=; [ "$(id -u)" = 0 ] || SUDO=sudo

# The terminal the script was started from: a step's own output goes to its log, but what the script
# does to the machine (deb-src entries) and each library's start and end are said here as well.
exec 4>&2
say() { echo "[deps] $*" >&4; }

# step NAME CMD...: runs CMD with its output in $LOGS/NAME.log; a failure names the library and its log.
step() {
  local name=$1; shift
  local t0=$SECONDS rc
  say "$(printf '%-11s started' "$name")"
  # A subshell with errexit of its own: inside `if` or `||` bash would ignore a failing command.
  set +e; ( set -e; "$@" ) >"$LOGS/$name.log" 2>&1; rc=$?; set -e
  if [ $rc != 0 ]; then
    say "FAILED: building $name; see $LOGS/$name.log"
    tail -n 25 "$LOGS/$name.log" >&2
    return 1
  fi
  say "$(printf '%-11s %4ss' "$name" $((SECONDS - t0)))"
}

# cmake_lib NAME SOURCE-DIR [ARGS...]: configure, build and install one CMake project into the prefix.
cmake_lib() {
  local name=$1 srcdir=$2; shift 2
  cmake -S "$srcdir" -B "$BLD/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQV_NO_EMULATOR=ON \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DQV_DEPS_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$BLD/$name" -j "$JOBS"
  cmake --install "$BLD/$name"
}

# apt-get source needs deb-src entries. When the machine has none, add them for the Debian mirror it
# already uses (deb822 or one-line format), for the release it runs.
ensure_deb_src() {
  if apt-get source --download-only --print-uris -qq luajit >/dev/null 2>&1; then return 0; fi
  . /etc/os-release
  local codename=${VERSION_CODENAME:-bookworm} mirror security
  mirror=$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' \
           | grep -v security | head -n 1 || true)
  [ -n "$mirror" ] || mirror=$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' \
           | grep -v security | head -n 1 || true)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  security=$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' \
           | grep security | head -n 1 || true)
  [ -n "$security" ] || security=http://security.debian.org/debian-security
  say "no deb-src entries are configured: adding /etc/apt/sources.list.d/quorvane-deb-src.sources for $mirror ($codename $codename-updates, $security) and running apt-get update"
  $SUDO tee /etc/apt/sources.list.d/quorvane-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $mirror
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: $security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
}

build_fetch() {
  ensure_deb_src
  cd "$SRC"
  apt-get source --download-only luajit protobuf libogg libvorbis curl tinyxml pugixml benchmark
  for d in *.dsc; do dpkg-source -x --no-check "$d"; done
}

build_luajit() {   # its own Makefile: HOST_CC builds the host-side generators, CROSS+CC the target
  local src; src=$(ls -d "$SRC"/luajit-*/)
  make -C "$src" -j"$JOBS" HOST_CC=gcc CROSS=$HOST- CC=gcc-posix TARGET_SYS=Windows BUILDMODE=static
  mkdir -p "$PREFIX/include/luajit-2.1"
  cp "$src"/src/libluajit.a "$PREFIX/lib/"
  cp "$src"/src/{lua.h,lualib.h,lauxlib.h,luaconf.h,luajit.h,lua.hpp} "$PREFIX/include/luajit-2.1/"
}

build_protobuf() { # the full runtime (descriptors, reflection); code is generated by the host protoc
  cmake_lib protobuf "$(ls -d "$SRC"/protobuf-*/)" -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_SHARED_LIBS=OFF \
    -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_EXAMPLES=OFF
}

build_ogg_vorbis() {
  cmake_lib libogg "$(ls -d "$SRC"/libogg-*/)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
  cmake_lib libvorbis "$(ls -d "$SRC"/libvorbis-*/)" -DBUILD_TESTING=OFF
}

build_curl() {     # Schannel TLS and SMTP; nothing else the programs do not use
  cmake_lib curl "$(ls -d "$SRC"/curl-*/)" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_ENABLE_SSL=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_NGHTTP2=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_DISABLE_SMTP=OFF \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
}

build_tinyxml() {  # Debian's patched tinyxml.h forces TIXML_USE_STL, so library and users agree
  local src; src=$(ls -d "$SRC"/tinyxml-*/)
  mkdir -p "$BLD/tinyxml"; cd "$BLD/tinyxml"
  for f in tinyxml tinyxmlerror tinyxmlparser tinystr; do
    $CXX -O2 -std=c++17 -DTIXML_USE_STL -c "$src/$f.cpp" -o $f.o
  done
  $AR rcs libtinyxml.a ./*.o
  cp libtinyxml.a "$PREFIX/lib/"; cp "$src"/{tinyxml.h,tinystr.h} "$PREFIX/include/"
}

build_pugixml() {
  local src; src=$(ls -d "$SRC"/pugixml-*/)
  mkdir -p "$BLD/pugixml"; cd "$BLD/pugixml"
  $CXX -O2 -std=c++17 -c "$src/src/pugixml.cpp" -o pugixml.o
  $AR rcs libpugixml.a pugixml.o
  cp libpugixml.a "$PREFIX/lib/"; cp "$src"/src/{pugixml.hpp,pugiconfig.hpp} "$PREFIX/include/"
}

build_googletest() {
  cmake_lib googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_benchmark() { # Debian patches out its git version lookup; GIT_VERSION=0.0.0 selects the release number
  cmake_lib benchmark "$(ls -d "$SRC"/benchmark-*/)" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF \
    -DBENCHMARK_INSTALL_DOCS=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0
}

build_headers() {  # boost and nlohmann-json: links to exactly these header trees, never all of /usr/include
  for d in boost nlohmann; do
    [ -d /usr/include/$d ] || { echo "missing /usr/include/$d (install libboost-dev nlohmann-json3-dev)"; return 1; }
    ln -sfn /usr/include/$d "$PREFIX/include/$d"
  done
  mkdir -p "$PREFIX/share/cmake"
  ln -sfn /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/nlohmann_json"
}

say "building the Windows libraries into $PREFIX (logs in $LOGS)"
step sources build_fetch
# curl's configure runs ~120 serial checks; it builds beside the others.
( step curl build_curl ) & curl_pid=$!
ok=1
for s in luajit protobuf ogg_vorbis tinyxml pugixml googletest benchmark headers; do
  step $s build_$s || { ok=0; break; }
done
wait $curl_pid || ok=0
[ $ok = 1 ] || { say "dependency build failed"; exit 1; }
rm -rf "$BLD" "$SRC"
touch "$PREFIX/.complete"
say "done: $PREFIX"
echo "$PREFIX"
