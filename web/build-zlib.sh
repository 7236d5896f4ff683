#!/usr/bin/env bash
# Builds zlib for WebAssembly from Debian's own zlib source package: a static libz.a made with
# emcc, for the web build of the programs.
#   web/build-zlib.sh DEST
# leaves DEST/include/{zlib.h,zconf.h}, DEST/lib/libz.a and the unpacked source in DEST/src/,
# where the test builds zlib's own example programs. Nothing is done when DEST has them all.
#
# The source comes from apt alone, through cmake/debian-source.sh (`apt-get source zlib`, which
# needs dpkg-dev; when apt knows no source packages, a deb-src entry for the release's own binary
# entries is added beside them, which needs root). Emscripten's own zlib port is not used: it
# would be downloaded.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DEST" >&2
  exit 2
fi
mkdir -p "$1"
dest=$(cd "$1" && pwd)

have_all() {
  [ -f "$dest/include/zlib.h" ] && [ -f "$dest/include/zconf.h" ] && [ -f "$dest/lib/libz.a" ] &&
    [ -f "$dest/src/zlib.h" ]
}
if have_all; then
  echo "zlib for WebAssembly: already in $dest"
  exit 0
fi

for tool in emcc emconfigure emmake; do
  if ! command -v "$tool" > /dev/null; then
    echo "$0: $tool is missing (Debian packages emscripten and dpkg-dev)" >&2
    exit 1
  fi
done

# The version of the machine's own zlib1g first, so that the web build has the zlib that the
# native one links; then every other version apt knows, newest first.
installed=$(dpkg-query -W -f '${Version}' zlib1g 2> /dev/null || true)
fetched=$(bash "$(dirname "$0")/../cmake/debian-source.sh" zlib "$dest/fetch" "$installed")
if [ ! -f "$fetched/zlib.h" ]; then
  echo "$0: apt-get source zlib left no zlib.h in $fetched" >&2
  exit 1
fi
work=$(mktemp -d "$dest/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "zlib for WebAssembly: building $(basename "$fetched") with $(emcc --version | head -n 1)"

# The build happens in a copy, so that DEST/src stays the pristine source.
build="$work/build"
cp -a "$fetched" "$build"
(
  cd "$build"
  # -O2 as zlib's configure would pick; no -pthread: the web build has one thread.
  CFLAGS="-O2" emconfigure ./configure --static --prefix="$dest" > configure.log
  emmake make -j"$(nproc)" libz.a > make.log
)

rm -rf "$dest/src" "$dest/include" "$dest/lib"
mkdir -p "$dest/include" "$dest/lib"
install -m 644 "$build/zlib.h" "$build/zconf.h" "$dest/include/"
cp -a "$fetched" "$dest/src"
# The library last: its presence marks a finished build.
install -m 644 "$build/libz.a" "$dest/lib/libz.a"
echo "zlib for WebAssembly: $dest/lib/libz.a"
