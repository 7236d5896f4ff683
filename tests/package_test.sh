#!/usr/bin/env bash
# The install rules and the packages: installs into a scratch prefix, builds the .deb and the
# .tar.gz, lints the .deb with lintian (when it is installed), checks its fields and files (the
# page ztd-audit.html among them when the build packs one), unpacks it with dpkg -x and runs
# what it installed on the sample archive.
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

audits_the_sample() { # bin folder
  "$1/ztd-audit" "$build/examples/emberoo.ztd" > "$scratch/out" 2> "$scratch/err" &&
    cmp -s "$scratch/out" "$source/examples/emberoo.expected" &&
    ! grep -v -q -e '^ztd-audit: note: ' -e '^ztd-audit: hint: ' \
      -e "^ztd-audit: $build/examples/emberoo.ztd: " "$scratch/err"
}

has_man_pages() { # man1 folder
  local page
  for page in refaudit tintaudit ztd-audit; do
    [ -f "$1/$page.1.gz" ] || return 1
    MANWIDTH=80 man -l "$1/$page.1.gz" 2> /dev/null | grep -q "EXIT STATUS" || return 1
  done
}

# The page of the web preset that the build packs (its cache's ZTD_PAGE), or nothing. With
# ZTD_PAGE_REQUIRED=1, as in CI, a build without one fails.
page=$(sed -n 's/^ZTD_PAGE:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -z "$page" ] && [ "${ZTD_PAGE_REQUIRED:-}" = 1 ]; then
  echo "FAILED: the build packs no page: configure it with -DZTD_PAGE=build/web/ztd-audit.html"
  failures=$((failures + 1))
fi

# Every file of the package, with its mode and owner: nothing missing, nothing more.
holds_its_files() { # deb
  dpkg -c "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | LC_ALL=C sort > "$scratch/files"
  {
    cat << 'EOF'
-rw-r--r-- root/root ./usr/share/doc/ztd-audit/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/ztd-audit/copyright
-rw-r--r-- root/root ./usr/share/man/man1/refaudit.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/tintaudit.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/ztd-audit.1.gz
EOF
    [ -z "$page" ] || echo '-rw-r--r-- root/root ./usr/share/ztd-audit/ztd-audit.html'
    cat << 'EOF'
-rwxr-xr-x root/root ./usr/bin/refaudit
-rwxr-xr-x root/root ./usr/bin/tintaudit
-rwxr-xr-x root/root ./usr/bin/ztd-audit
EOF
  } | diff -u - "$scratch/files"
}

# The package's version, its file name, its changelog's newest entry and the manual pages' .TH
# lines all carry the version that the installed ztd-audit prints.
has_one_version() { # deb root
  local version page arch
  version=$("$2/usr/bin/ztd-audit" --version) || return 1
  version=${version#ztd-audit }
  arch=$(dpkg --print-architecture)
  local -a found=("Version: $(dpkg-deb -f "$1" Version)" "Architecture: $(dpkg-deb -f "$1" Architecture)"
    "file: ${1##*/}" "changelog: $(zcat "$2/usr/share/doc/ztd-audit/changelog.gz" | head -n 1 | cut -d ' ' -f 1-2)")
  local -a wanted=("Version: $version" "Architecture: $arch" "file: ztd-audit_${version}_$arch.deb"
    "changelog: ztd-audit ($version)")
  for page in refaudit tintaudit ztd-audit; do
    found+=("$page.1: $(zcat "$2/usr/share/man/man1/$page.1.gz" | head -n 1 | cut -d ' ' -f 5-6)")
    wanted+=("$page.1: \"ztd-audit $version\"")
  done
  diff -u <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${found[@]}")
}

# Depends lists what the programs link, each with a version, and none of the listing tools.
depends_on_the_libraries() { # deb
  local depends entry entries versioned='^ ?[a-z0-9.+-]+ \(>= [^)]+\)$' tool='^ ?(unzip|grep|binutils|mawk) '
  depends=$(dpkg-deb -f "$1" Depends)
  [[ ", $depends," == *", libstdc++6 ("* && ", $depends," == *", zlib1g ("* &&
    ", $depends," == *", libdeflate0 ("* ]] || {
    echo "Depends: $depends"
    return 1
  }
  IFS=, read -ra entries <<< "$depends"
  for entry in "${entries[@]}"; do
    [[ $entry =~ $versioned && ! $entry =~ $tool ]] || {
      echo "Depends: $depends"
      return 1
    }
  done
}

# The contact that the build names (its cache's ZTD_PACKAGE_CONTACT) is the Maintainer, the
# changelog's signature and the copyright file's Upstream-Contact, and no other address is.
names_its_contact() { # deb root
  local contact doc=$2/usr/share/doc/ztd-audit
  contact=$(sed -n 's/^ZTD_PACKAGE_CONTACT:STRING=//p' "$build/CMakeCache.txt")
  local -a found=("Maintainer: $(dpkg-deb -f "$1" Maintainer)"
    "changelog: $(zcat "$doc/changelog.gz" | sed -n 's/^ -- \(.*>\)  .*/\1/p')"
    "copyright: $(sed -n 's/^Upstream-Contact: //p' "$doc/copyright")")
  local -a wanted=("Maintainer: $contact" "changelog: $contact" "copyright: $contact")
  diff -u <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${found[@]}") &&
    [ -n "$contact" ] && ! grep -rqa 'ztd-audit\.org' "$2"
}

has_extended_description() { # deb
  [ "$(dpkg-deb -f "$1" Description | wc -l)" -gt 1 ]
}

# Stripped, and built with Debian's hardening: PIE, read-only relocations bound at start-up, the
# stack protector and fortified libc calls.
hardened_and_stripped() { # program
  local headers dynamic symbols missing=()
  headers=$(readelf -hlSW "$1") dynamic=$(readelf -dW "$1") symbols=$(readelf --dyn-syms -W "$1")
  [[ $headers == *"Type:"*"DYN"* && $dynamic == *"(FLAGS_1)"*PIE* ]] || missing+=(PIE)
  [[ $headers == *GNU_RELRO* ]] || missing+=(relro)
  [[ $dynamic == *BIND_NOW* ]] || missing+=(bindnow)
  [[ $symbols == *__stack_chk_fail@* ]] || missing+=(stack-protector)
  grep -v __stack_chk_fail <<< "$symbols" | grep -q '_chk@' || missing+=(fortify)
  [[ $headers != *" .symtab "* && $headers != *" .debug_"* ]] || missing+=(stripped)
  [ ${#missing[@]} -eq 0 ] || {
    echo "$1 is not: ${missing[*]}"
    return 1
  }
}

lints_clean() { # deb
  command -v lintian > /dev/null || {
    echo "lintian is not installed: the .deb is not linted"
    return 0
  }
  lintian --fail-on error,warning "$1" > "$scratch/lintian.log" 2>&1 || {
    cat "$scratch/lintian.log"
    return 1
  }
}

cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
check "cmake --install: programs on the sample" audits_the_sample "$scratch/prefix/bin"
check "cmake --install: man pages" has_man_pages "$scratch/prefix/share/man/man1"

if cpack -G "DEB;TGZ" --config "$build/CPackConfig.cmake" -B "$scratch/packages" > "$scratch/cpack.log" 2>&1; then
  deb=$(ls "$scratch"/packages/*.deb)
  tgz=$(ls "$scratch"/packages/*.tar.gz)
  dpkg -x "$deb" "$scratch/deb"
  check ".deb: lintian finds no error or warning" lints_clean "$deb"
  check ".deb: its files" holds_its_files "$deb"
  check ".deb: one version" has_one_version "$deb" "$scratch/deb"
  check ".deb: depends on the libraries it links" depends_on_the_libraries "$deb"
  check ".deb: extended description" has_extended_description "$deb"
  check ".deb: the contact that the build names" names_its_contact "$deb" "$scratch/deb"
  check ".deb: programs on the sample" audits_the_sample "$scratch/deb/usr/bin"
  check ".deb: man pages" has_man_pages "$scratch/deb/usr/share/man/man1"
  if [ -n "$page" ]; then
    check ".deb: the page, as the web preset built it" \
      cmp "$page" "$scratch/deb/usr/share/ztd-audit/ztd-audit.html"
  fi
  if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
    for program in refaudit tintaudit ztd-audit; do
      check ".deb: $program hardened and stripped" hardened_and_stripped "$scratch/deb/usr/bin/$program"
    done
  else
    echo "not a Release build: the hardening is not checked"
  fi
  check ".tar.gz: holds the three programs" \
    test "$(tar -tzf "$tgz" | grep -cE '/bin/(refaudit|tintaudit|ztd-audit)$')" -eq 3
else
  cat "$scratch/cpack.log"
  check "cpack" false
fi

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
