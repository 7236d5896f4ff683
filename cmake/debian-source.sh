#!/usr/bin/env bash
# Fetches and unpacks Debian's source package PACKAGE into DEST once, and prints the folder of
# the unpacked source on standard output (its only output there):
#   cmake/debian-source.sh PACKAGE DEST [VERSION]
# A second call finds the folder that the first one left and fetches nothing. The source comes
# from apt alone (`apt-get source`, which needs dpkg-dev). When apt knows no source packages, a
# deb-src entry for each of the release's binary entries is added in a file of its own,
# /etc/apt/sources.list.d/ztd-debian-src.sources, which needs root; the release's own files are
# left as they are. VERSION is tried first when given, then the newest version apt knows, then
# the older ones, since a mirror may lack the source of one (a security update's, say).
set -euo pipefail

say() { echo "debian-source.sh: $*" >&2; }

if [ $# -lt 2 ] || [ $# -gt 3 ] || ! [[ $1 =~ ^[a-z0-9][a-z0-9.+-]+$ ]]; then
  echo "usage: cmake/debian-source.sh PACKAGE DEST [VERSION]" >&2
  exit 2
fi
package=$1
first=${3:-}
mkdir -p -- "$2"
dest=$(cd -- "$2" && pwd)
# The name of the unpacked folder, written last: its presence marks a finished fetch.
mark=$dest/$package.source

if [ -f "$mark" ] && [ -d "$dest/$(cat "$mark")" ]; then
  echo "$dest/$(cat "$mark")"
  exit 0
fi

for tool in apt-get apt-cache dpkg-source; do
  if ! command -v "$tool" > /dev/null; then
    say "$tool is missing (Debian packages apt and dpkg-dev)"
    exit 1
  fi
done

# grep reads on to the end: with -q it would stop at the first match, and apt-cache, cut off by
# the closed pipe, would fail the pipeline under pipefail.
knows_source() { apt-cache showsrc "$package" 2> /dev/null | grep "^Package: $package\$" > /dev/null; }

if ! knows_source; then
  added=/etc/apt/sources.list.d/ztd-debian-src.sources
  if [ ! -f "$added" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      say "apt knows no source packages: run this once as root, or add a deb-src entry"
      exit 1
    fi
    {
      # Every deb822 entry of binary packages, as a source entry.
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
      rm -f -- "$added.new"
      say "found no Debian entry in /etc/apt to add a deb-src entry for"
      exit 1
    fi
    mv -- "$added.new" "$added"
    say "added $added"
  fi
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq >&2
  fi
  if ! knows_source; then
    say "apt knows no source package $package"
    exit 1
  fi
fi

versions=()
[ -n "$first" ] && versions+=("$first")
while read -r version; do
  [ "$version" = "$first" ] || versions+=("$version")
done < <(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -u | sort -r -V)
work=$(mktemp -d "$dest/.fetch.XXXXXX")
# apt fetches as its own user where it can.
chmod 755 "$work"
trap 'rm -rf -- "$work"' EXIT
fetched=
for version in "${versions[@]}"; do
  if (cd "$work" && apt-get source -qq "$package=$version" >&2); then
    fetched=$version
    break
  fi
  say "the source of $package $version could not be fetched; trying an older one"
  rm -rf -- "${work:?}"/*
done
if [ -z "$fetched" ]; then
  say "apt-get source $package failed for every version apt knows: ${versions[*]}"
  exit 1
fi
folder=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" -printf '%f\n' | head -n 1)
if [ -z "$folder" ]; then
  say "apt-get source $package left no folder $package-*"
  exit 1
fi
rm -rf -- "${dest:?}/$folder"
mv -- "$work/$folder" "$dest/$folder"
echo "$folder" > "$mark"
say "$package $fetched in $dest/$folder"
echo "$dest/$folder"
