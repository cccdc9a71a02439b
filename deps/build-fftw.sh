#!/bin/bash
# Cross-builds FFTW (double precision, static) from Debian's fftw3 source package for the water
# benchmark, which measures the show's own FFT against it. Nothing the programs link uses it.
#
#   deps/build-fftw.sh                 build the prefix unless the cache already holds it; print its path
#   deps/build-fftw.sh --print-prefix  print where the prefix for this recipe lives (builds nothing)
#
# The prefix lives under ${QV_CACHE_DIR:-~/.cache/quorvane}/fftw-<hash>, <hash> taken over this script
# and the toolchain file: a cache entry of its own, so the main dependency prefix (deps/build-deps.sh)
# stays valid. The deb-src entries apt-get source needs are set up by deps/build-deps.sh, which runs
# first in every build.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TOP=$(cd "$HERE/.." && pwd)
TOOLCHAIN=$TOP/cmake/mingw-w64-x86_64.cmake
CACHE_ROOT=${QV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane}
RECIPE_HASH=$(cat "${BASH_SOURCE[0]}" "$TOOLCHAIN" | sha256sum | cut -c1-16)
ROOT=$CACHE_ROOT/fftw-$RECIPE_HASH
PREFIX=$ROOT/prefix
JOBS=${JOBS:-$(nproc)}

if [ "${1:-}" = "--print-prefix" ]; then echo "$PREFIX"; exit 0; fi

mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/fftw.lock"
flock 9   # one build at a time; a second caller waits and then finds it complete

if [ -f "$PREFIX/.complete" ]; then echo "$PREFIX"; exit 0; fi

say() { echo "[fftw] $*" >&2; }
rm -rf "$ROOT"
mkdir -p "$ROOT/src" "$PREFIX"
LOG=$ROOT/build.log
say "building FFTW for Windows into $PREFIX (log in $LOG)"
t0=$SECONDS
if ! (
  set -e
  cd "$ROOT/src"
  apt-get source --download-only fftw3
  dpkg-source -x --no-check fftw3_*.dsc
  cd "$(ls -d "$ROOT"/src/fftw3-*/)"
  # MinGW has no memalign or posix_memalign that configure accepts: FFTW's own aligned allocator.
  # Every SIMD set this machine's processors have (SSE2, AVX, AVX2 with FMA), so that the benchmark's
  # reference is FFTW at its best. GCC cannot align the Win64 stack to 32 bytes, so an AVX register it
  # spills may land on a 16-byte boundary: the assembler turns the aligned vector moves into unaligned
  # ones, which cost the same on aligned data and never fault.
  ./configure --host=x86_64-w64-mingw32 --prefix="$PREFIX" \
    CC="x86_64-w64-mingw32-gcc-posix -Wa,-muse-unaligned-vector-move" \
    --enable-static --disable-shared --disable-fortran --disable-doc --disable-threads \
    --enable-sse2 --enable-avx --enable-avx2 --enable-fma --with-our-malloc
  make -j"$JOBS"
  make install
) >"$LOG" 2>&1; then
  say "FAILED; see $LOG"
  tail -n 25 "$LOG" >&2
  exit 1
fi
rm -rf "$ROOT/src"
touch "$PREFIX/.complete"
say "done in $((SECONDS - t0)) s: $PREFIX"
echo "$PREFIX"
