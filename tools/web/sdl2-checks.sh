#!/usr/bin/env bash
# Remakes sdl2-checks.cmake: runs SDL2's full configure once (minutes: its checks run one by one) on
# Debian's source with this emscripten, and keeps the check results that build-deps.sh then preloads.
# Run it when emscripten or SDL2 changes version; build-deps.sh falls back to the full checks meanwhile.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3} NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq libsdl2 >/dev/null)
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libsdl2-*' | head -1)
cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" -DCMAKE_BUILD_TYPE=Release \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
{
  echo "# Results of SDL2's configure checks for emscripten, so that a clean build skips its hundreds of serial"
  echo "# checks. Made by sdl2-checks.sh from a full configure; build-deps.sh uses it only for this compiler:"
  echo "# emcc $(emcc -dumpversion)"
  grep -E "^(HAVE_[A-Z0-9_]+|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=" "$work/build/CMakeCache.txt" |
    sed -E 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
} >"$here/sdl2-checks.cmake"
echo "sdl2-checks: wrote $here/sdl2-checks.cmake"
