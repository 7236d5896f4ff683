#!/usr/bin/env bash
# The Windows release zip: packs it from the Windows build, checks that it holds exactly the
# three programs, their manual pages as text and the README.txt (and libdeflate's licence when
# the programs carry libdeflate, as the README.txt then says; and the page ztd-audit.html,
# which the README.txt points to, when the build packs one), the README.txt and the pages
# with CRLF line ends, that each program imports only Windows' own DLLs, and runs the unpacked
# ztd-audit.exe under wine on the sample and as the README.txt's example with a member CONFIG
# says.
#   windows_release_test.sh WINDOWS_BUILD_FOLDER SAMPLE_ARCHIVE EXPECTED_REPORT
set -u
build=$1
sample=$2
expected=$3
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
failures=0
fail() {
  printf 'FAILED: %s\n' "$*"
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack"
fi
zip=$(ls "$scratch"/packages/ztd-audit-*-win64.zip 2> /dev/null)
listed=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | sort)
with_libdeflate=false
grep -q '^ZTD_LIBDEFLATE:BOOL=ON$' "$build/CMakeCache.txt" && with_libdeflate=true
# The page of the web preset that the build packs (its cache's ZTD_PAGE); CI sets
# ZTD_PAGE_REQUIRED=1, and then a build without one fails.
page=$(sed -n 's/^ZTD_PAGE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$page" ] || [ "${ZTD_PAGE_REQUIRED:-}" != 1 ] ||
  fail "the build packs no page: configure it with -DZTD_PAGE=build/web/ztd-audit.html"
wanted=$(printf '%s\n' README.txt refaudit.exe refaudit.txt tintaudit.exe tintaudit.txt \
  ztd-audit.exe ztd-audit.txt $($with_libdeflate && echo libdeflate-COPYING.txt) \
  $([ -n "$page" ] && echo ztd-audit.html) | sort)
[ "$listed" = "$wanted" ] || fail "the zip holds"$'\n'"$listed"
unzip -q "$zip" -d "$scratch/unpacked"
folder=$(ls -d "$scratch"/unpacked/*)
if $with_libdeflate; then
  grep -q 'inflates the members with libdeflate' "$folder/README.txt" &&
    grep -q 'Permission is hereby granted' "$folder/libdeflate-COPYING.txt" ||
    fail "README.txt or libdeflate-COPYING.txt does not name libdeflate and its licence"
else
  grep -q 'inflates the members with zlib' "$folder/README.txt" || fail "README.txt names no zlib"
fi
grep -q 'ztd-audit.exe C:\\mods\\lion.ztd' "$folder/README.txt" || fail "README.txt lacks the steps"
grep -q '^ *65 ' "$folder/README.txt" || fail "README.txt lacks the exit codes"
if [ -n "$page" ]; then
  cmp -s "$page" "$folder/ztd-audit.html" || fail "ztd-audit.html is not the page the web preset built"
  grep -q 'double-click ztd-audit.html' "$folder/README.txt" || fail "README.txt does not point to the page"
fi
for text in "$folder"/README.txt "$folder"/refaudit.txt "$folder"/tintaudit.txt \
  "$folder"/ztd-audit.txt; do
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l < "$text")" ] ||
    fail "$(basename "$text") has lines without CRLF line ends"
done
for exe in "$folder"/*.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name/ { print tolower($3) }' |
    grep -vxE 'kernel32\.dll|msvcrt\.dll|shell32\.dll')
  [ -z "$dlls" ] || fail "$(basename "$exe") imports $dlls"
done
cp "$sample" "$scratch/sample.ztd"
report=$(cd "$scratch" && LC_ALL=C.UTF-8 wine "$folder/ztd-audit.exe" sample.ztd | tr -d '\r')
[ "$report" = "$(cat "$expected")" ] || fail "the unpacked ztd-audit.exe on the sample"$'\n'"$report"

# The README.txt's example of a member CONFIG, written with \ as on Windows, on an archive of
# that layout in the current folder in place of C:\mods.
example=$(grep -o 'ztd-audit\.exe C:\\mods\\lion\.ztd animals\\[^ ]*' "$folder/README.txt" | tr -d '\r')
mkdir -p "$scratch/lion/animals/lion"
printf '[Sounds]\nroar = roar\npurr = purr\n' > "$scratch/lion/animals/lion/lion.uca"
printf 'x' > "$scratch/lion/animals/lion/roar.wav"
(cd "$scratch/lion" && zip -qrX ../lion.ztd animals)
read -r -a words <<< "${example//C:\\mods\\/}"
report=$(cd "$scratch" && LC_ALL=C.UTF-8 wine "$folder/${words[0]}" "${words[@]:1}" 2>&1 | tr -d '\r')
wanted=$'=== animals/lion/lion.uca ===\n*** Warning: animals/lion/purr.wav is not in ztd.\nztd-audit: lion.ztd: 1 warning'
[ -n "$example" ] && [ "$report" = "$wanted" ] ||
  fail "README.txt's example ${example:-(none found)}"$'\n'"$report"

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
