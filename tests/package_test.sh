#!/usr/bin/env bash
# The install rules and the packages: installs into a scratch prefix, builds the .deb and the
# .tar.gz, unpacks the .deb with dpkg -x and runs what it installed on the sample archive.
#   package_test.sh BUILD_FOLDER SOURCE_FOLDER
set -u
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
failures=0
check() { # what command...
  local what=$1
  shift
  if ! "$@"; then
    printf 'FAILED: %s\n' "$what"
    failures=$((failures + 1))
  fi
}

audits_the_sample() { # prefix
  "$1/bin/ztd-audit" "$build/examples/emberoo.ztd" > "$scratch/out" 2> "$scratch/err" &&
    cmp -s "$scratch/out" "$source/examples/emberoo.expected" && [ ! -s "$scratch/err" ]
}

has_man_pages() { # prefix
  local page
  for page in refaudit tintaudit ztd-audit; do
    [ -f "$1/share/man/man1/$page.1" ] || return 1
    MANWIDTH=80 man -l "$1/share/man/man1/$page.1" 2> /dev/null | grep -q "EXIT STATUS" || return 1
  done
}

cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
check "cmake --install: programs on the sample" audits_the_sample "$scratch/prefix"
check "cmake --install: man pages" has_man_pages "$scratch/prefix"

if cpack -G "DEB;TGZ" --config "$build/CPackConfig.cmake" -B "$scratch/packages" > "$scratch/cpack.log" 2>&1; then
  deb=$(ls "$scratch"/packages/*.deb)
  tgz=$(ls "$scratch"/packages/*.tar.gz)
  dpkg -x "$deb" "$scratch/deb"
  check ".deb: programs on the sample" audits_the_sample "$scratch/deb/usr"
  check ".deb: man pages" has_man_pages "$scratch/deb/usr"
  check ".deb: depends on zlib, not on unzip" \
    bash -c '[[ $(dpkg-deb -f "$1" Depends) == *zlib* && $(dpkg-deb -f "$1" Depends) != *unzip* ]]' _ "$deb"
  check ".tar.gz: holds the three programs" \
    test "$(tar -tzf "$tgz" | grep -cE '/bin/(refaudit|tintaudit|ztd-audit)$')" -eq 3
else
  cat "$scratch/cpack.log"
  check "cpack" false
fi

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
