#!/usr/bin/env bash
# Builds the web build's libraries (SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, freetype, libpng, zlib, libogg,
# libvorbis, SQLite) as static wasm libraries from Debian's own sources, with Debian's emscripten.
# emscripten's ports download their sources from the network, which this build must not need.
#
# The result is cached outside any build folder, under a key made of the source versions, the compiler's
# version and this script, so that a second build (or a fresh build folder) skips it. Prints the install
# prefix on its last line of standard output; everything else goes to standard error.
#
# Usage: build-deps.sh            (cache root: $PORCAMO_WEB_DEPS_CACHE, else ${XDG_CACHE_HOME:-~/.cache})
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=${PORCAMO_WEB_DEPS_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8
cache_root=${PORCAMO_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/porcamo-web-deps}

export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
# Debian's emscripten finds acorn and its other node modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

log() { echo "build-deps: [${SECONDS}s] $*" >&2; }
die() { log "$*"; exit 1; }

command -v emcc >/dev/null || die "emcc not found: run ./setup (Debian's emscripten)"
command -v apt-get >/dev/null || die "apt-get not found: the libraries come from Debian's sources"

# Debian source package names, in build order.
sources=(zlib libpng1.6 libogg libvorbis freetype sqlite3 libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)

# Built for size: the page's download is its code. -flto keeps LLVM bitcode in the archives, so the page's
# link optimises the libraries together with the game (and drops what the game never calls).
opt_flags=(-Oz -flto)

# The versions apt offers, newest first; the key uses the newest, the fetch falls back to older ones when a
# mirror lacks the newest source (security updates are not always mirrored for sources).
versions_of() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -u -V -r
}

key_text="emcc $(emcc -dumpversion 2>/dev/null)"$'\n'"flags ${opt_flags[*]}"$'\n'
for s in "${sources[@]}"; do
  v=$(versions_of "$s" | head -1)
  [ -n "$v" ] || die "no source of $s known to apt: run ./setup (it adds a deb-src entry)"
  key_text+="$s $v"$'\n'
done
key_text+="script $(cat "$0" "$here/sdl2-checks.cmake" "$here/sdl2-surface-in-pixels.patch" "$here/freetype-modules.h" |
  sha256sum | cut -c1-16)"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
dest=$cache_root/$key
prefix=$dest/prefix
if [ -f "$dest/done" ]; then
  log "cached: $prefix"
  echo "$prefix"
  exit 0
fi

log "building into $dest (once per version set; $jobs jobs)"
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/prefix/include" "$work/prefix/lib"
pfx=$work/prefix

fetch() {
  local s=$1 v
  for v in $(versions_of "$s"); do
    if (cd "$work/src" && apt-get source -qq "$s=$v" >"$work/src/$s.log" 2>&1); then
      return 0
    fi
    log "source $s=$v not available, trying an older one"
  done
  cat "$work/src/$s.log" >&2
  die "could not fetch the source of $s"
}
for s in "${sources[@]}"; do
  fetch "$s"
done
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# USE_SDL=0: emcc would otherwise put its own SDL 1 headers on every include path.
cflags=("${opt_flags[@]}" -sUSE_SDL=0 -I"$pfx/include")
# Compiles C files in parallel into one static library: lib NAME FLAGS... -- FILES...
lib() {
  local name=$1; shift
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  local obj=$work/obj/$name
  mkdir -p "$obj"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'src=$0 out=$1; shift; emcc "$@" -c "$src" -o "$out/$(basename "$src" .c).o"' \
    {} "$obj" "${cflags[@]}" "${flags[@]}"
  rm -f "$pfx/lib/lib$name.a"
  emar rcs "$pfx/lib/lib$name.a" "$obj"/*.o
  log "built lib$name.a"
}

# SQLite: Debian's source has no amalgamation; make it on the host (needs tclsh), then compile it for wasm
# single-threaded (the browser build has no threads). Its serial host build runs beside the others.
build_sqlite() {
  local d
  d=$(srcdir sqlite3)
  mkdir -p "$work/build/sqlite"
  (cd "$work/build/sqlite" && "$d/configure" && make sqlite3.c) >"$work/sqlite.log" 2>&1 ||
    { cat "$work/sqlite.log" >&2; die "sqlite amalgamation failed"; }
  cp "$work/build/sqlite/sqlite3.h" "$pfx/include/"
  lib sqlite3 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -- "$work/build/sqlite/sqlite3.c"
}
build_sqlite &
sqlite_job=$!

# zlib
d=$(srcdir zlib)
lib z -DHAVE_UNISTD_H -DHAVE_STDARG_H -- $(cd "$d" && for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
  inflate inftrees trees uncompr zutil; do echo "$d/$f.c"; done)
cp "$d/zlib.h" "$d/zconf.h" "$pfx/include/"

# libpng
d=$(srcdir libpng1.6)
cp "$d/scripts/pnglibconf.h.prebuilt" "$pfx/include/pnglibconf.h"
cp "$d/png.h" "$d/pngconf.h" "$pfx/include/"
lib png -DPNG_ARM_NEON_OPT=0 -- $(for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil \
  pngset pngtrans pngwio pngwrite pngwtran pngwutil; do echo "$d/$f.c"; done)

# libogg
d=$(srcdir libogg)
mkdir -p "$pfx/include/ogg"
sed -e 's/@INCLUDE_INTTYPES_H@/1/;s/@INCLUDE_STDINT_H@/1/;s/@INCLUDE_SYS_TYPES_H@/1/' \
  -e 's/@USIZE16@/uint16_t/;s/@SIZE16@/int16_t/;s/@USIZE32@/uint32_t/;s/@SIZE32@/int32_t/' \
  -e 's/@USIZE64@/uint64_t/;s/@SIZE64@/int64_t/' "$d/include/ogg/config_types.h.in" >"$pfx/include/ogg/config_types.h"
cp "$d/include/ogg/ogg.h" "$d/include/ogg/os_types.h" "$pfx/include/ogg/"
lib ogg -- "$d/src/bitwise.c" "$d/src/framing.c"

# libvorbis (the decoder, vorbisfile; the encoder is not needed by a player)
d=$(srcdir libvorbis)
mkdir -p "$pfx/include/vorbis"
cp "$d"/include/vorbis/*.h "$pfx/include/vorbis/"
lib vorbis -I"$d/lib" -Wno-everything -- $(for f in mdct smallft block envelope window lsp lpc analysis synthesis \
  psy info floor1 floor0 res0 mapping0 registry codebook sharedbook lookup bitrate; do echo "$d/lib/$f.c"; done)
lib vorbisfile -I"$d/lib" -Wno-everything -- "$d/lib/vorbisfile.c"

# freetype: no harfbuzz, bzip2, brotli or PNG glyphs (our font is plain outlines); gzip through our zlib (its
# own copy of zlib would clash with it at the link); only the modules our font needs are registered
d=$(srcdir freetype)
cp "$here/freetype-modules.h" "$d/include/freetype/config/ftmodule.h"
emcmake_flags=(-DCMAKE_TOOLCHAIN_FILE="$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake"
  # emcmake would add an emulator flag that breaks every configure check under Node 20.
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$pfx" -DCMAKE_PREFIX_PATH="$pfx"
  -DCMAKE_FIND_ROOT_PATH="$pfx" -DBUILD_SHARED_LIBS=OFF "-DCMAKE_C_FLAGS=-sUSE_SDL=0 ${opt_flags[*]}"
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG)
cmake -S "$d" -B "$work/build/freetype" "${emcmake_flags[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$pfx/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$pfx/include" >"$work/freetype.log" 2>&1 ||
  { cat "$work/freetype.log" >&2; die "freetype configure failed"; }
cmake --build "$work/build/freetype" -j"$jobs" --target install >>"$work/freetype.log" 2>&1 ||
  { cat "$work/freetype.log" >&2; die "freetype build failed"; }
log "built libfreetype.a"

# SDL2: its configure runs hundreds of serial checks; their results for this compiler are kept in
# sdl2-checks.cmake, which makes it seconds.
d=$(srcdir libsdl2)
patch -d "$d" -p1 --forward --quiet <"$here/sdl2-surface-in-pixels.patch" >&2 || die "SDL2's patch does not apply"
checks=()
if grep -qx "# emcc $(emcc -dumpversion)" "$here/sdl2-checks.cmake"; then
  checks=(-C "$here/sdl2-checks.cmake")
else
  log "sdl2-checks.cmake was made for another emcc: running SDL2's full checks (slow; sdl2-checks.sh remakes it)"
fi
# Left out, the page never using them: the C library's iconv (SDL's own converts UTF-8 and UTF-16; musl's brings
# some 130 KB of East Asian code page tables), and the joystick, haptic, sensor and HID subsystems.
cmake -S "$d" -B "$work/build/sdl2" "${checks[@]}" "${emcmake_flags[@]}" -DSDL_SHARED=OFF \
  -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_SYSTEM_ICONV=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF \
  -DSDL_HIDAPI=OFF >"$work/sdl2.log" 2>&1 || { cat "$work/sdl2.log" >&2; die "SDL2 configure failed"; }
cmake --build "$work/build/sdl2" -j"$jobs" --target install >>"$work/sdl2.log" 2>&1 ||
  { cat "$work/sdl2.log" >&2; die "SDL2 build failed"; }
log "built libSDL2.a"
# emcc puts its own SDL 1 headers on the path; our libraries see SDL2's first.
sdlinc=(-I"$pfx/include/SDL2")

# SDL2_image: PNG only (every picture of ours is a PNG)
d=$(srcdir libsdl2-image)
cp "$d/SDL_image.h" "$pfx/include/SDL2/"
lib SDL2_image "${sdlinc[@]}" -DLOAD_PNG -DSDL_IMAGE_USE_COMMON_BACKEND -- $(for f in IMG IMG_png IMG_bmp \
  IMG_avif IMG_gif IMG_jpg IMG_jxl IMG_lbm IMG_pcx IMG_pnm IMG_qoi IMG_svg IMG_tga IMG_tif IMG_webp IMG_xcf \
  IMG_xpm IMG_xv IMG_xxx IMG_stb; do echo "$d/$f.c"; done)

# SDL2_ttf on freetype, without harfbuzz
d=$(srcdir libsdl2-ttf)
cp "$d/SDL_ttf.h" "$pfx/include/SDL2/"
lib SDL2_ttf "${sdlinc[@]}" -I"$pfx/include/freetype2" -DTTF_USE_HARFBUZZ=0 -- "$d/SDL_ttf.c"

# SDL2_mixer: WAV and OGG (through libvorbis' vorbisfile, linked statically, not loaded at run time)
d=$(srcdir libsdl2-mixer)
cp "$d/include/SDL_mixer.h" "$pfx/include/SDL2/"
lib SDL2_mixer "${sdlinc[@]}" -I"$d/src" -I"$d/src/codecs" -DMUSIC_WAV -DMUSIC_OGG -- "$d"/src/*.c \
  "$d/src/codecs/load_aiff.c" "$d/src/codecs/load_voc.c" "$d/src/codecs/music_wav.c" "$d/src/codecs/music_ogg.c" \
  "$d/src/codecs/mp3utils.c"

wait "$sqlite_job" || die "sqlite failed"
printf '%s\n' "$key_text" >"$pfx/versions.txt"
rm -rf "$dest"
mkdir -p "$dest"
mv "$pfx" "$prefix"
touch "$dest/done"
log "done: $prefix"
echo "$prefix"
