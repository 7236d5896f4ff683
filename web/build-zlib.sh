#!/usr/bin/env bash
# Builds zlib for WebAssembly from Debian's own zlib source package: a static libz.a made with
# emcc, for the web build of the programs.
#   web/build-zlib.sh DEST
# leaves DEST/include/{zlib.h,zconf.h}, DEST/lib/libz.a and the unpacked source in DEST/src/,
# where the test builds zlib's own example programs. Nothing is done when DEST has them all.
#
# The source comes from apt alone (`apt-get source zlib`, which needs dpkg-dev); when apt knows
# no source packages, a deb-src entry for the release's own binary entries is added beside them,
# which needs root. Emscripten's own zlib port is not used: it would be downloaded.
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

for tool in emcc emconfigure emmake apt-get dpkg-source; do
  if ! command -v "$tool" > /dev/null; then
    echo "$0: $tool is missing (Debian packages emscripten and dpkg-dev)" >&2
    exit 1
  fi
done

# apt-cache showsrc prints nothing (and fails) while apt has no deb-src entry.
if ! apt-cache showsrc zlib 2> /dev/null | grep -q '^Package: zlib'; then
  added=/etc/apt/sources.list.d/ztd-debian-src.sources
  if [ ! -f "$added" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "$0: apt has no deb-src entry; run this once as root, or add one for this release" >&2
      exit 1
    fi
    {
      # Every deb822 entry of the binary packages, as a source entry.
      for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && [ "$file" != "$added" ] || continue
        sed -n '/^Types:.*\bdeb\b/,/^$/p' "$file" | sed 's/^Types:.*/Types: deb-src/'
        echo
      done
      # One-line entries, as a deb822 entry each.
      for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" && $2 !~ /^\[/ {
               printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
               for (i = 4; i <= NF; i++) printf " %s", $i
               printf "\n\n"
             }' "$file"
      done
    } > "$added.new"
    if ! grep -q '^Types: deb-src' "$added.new"; then
      rm -f "$added.new"
      echo "$0: found no Debian entry in /etc/apt to add a deb-src entry for" >&2
      exit 1
    fi
    mv "$added.new" "$added"
    echo "zlib for WebAssembly: added $added"
  fi
  apt-get update -qq
fi

# The version of the machine's own zlib1g first, so that the web build has the zlib that the
# native one links; then every other version apt knows, newest first, since a mirror may lack
# some (a security update's source, say).
versions=()
installed=$(dpkg-query -W -f '${Version}' zlib1g 2> /dev/null || true)
[ -n "$installed" ] && versions+=("$installed")
while read -r version; do
  [ "$version" = "$installed" ] || versions+=("$version")
done < <(apt-cache showsrc zlib | awk '/^Version:/ { print $2 }' | sort -u | sort -r -V)

work=$(mktemp -d "$dest/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
fetched=
for version in "${versions[@]}"; do
  if (cd "$work" && apt-get source -qq "zlib=$version"); then
    fetched=$version
    break
  fi
  echo "zlib for WebAssembly: the source of $version could not be fetched; trying an older one" >&2
  rm -rf "${work:?}"/*
done
if [ -z "$fetched" ]; then
  echo "$0: apt-get source zlib failed for every version apt knows: ${versions[*]}" >&2
  exit 1
fi
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'zlib-*' | head -n 1)
if [ -z "$source_dir" ] || [ ! -f "$source_dir/zlib.h" ]; then
  echo "$0: apt-get source zlib left no source folder" >&2
  exit 1
fi
echo "zlib for WebAssembly: building $(basename "$source_dir") with $(emcc --version | head -n 1)"

# The build happens in a copy, so that DEST/src stays the pristine source.
build="$work/build"
cp -a "$source_dir" "$build"
(
  cd "$build"
  # -O2 as zlib's configure would pick; no -pthread: the web build has one thread.
  CFLAGS="-O2" emconfigure ./configure --static --prefix="$dest" > configure.log
  emmake make -j"$(nproc)" libz.a > make.log
)

rm -rf "$dest/src" "$dest/include" "$dest/lib"
mkdir -p "$dest/include" "$dest/lib"
install -m 644 "$build/zlib.h" "$build/zconf.h" "$dest/include/"
mv "$source_dir" "$dest/src"
# The library last: its presence marks a finished build.
install -m 644 "$build/libz.a" "$dest/lib/libz.a"
echo "zlib for WebAssembly: $dest/lib/libz.a"
