#!/usr/bin/env bash
# The Windows release zip: packs it from the Windows build, checks that it holds exactly, at its
# top, ztd-audit.exe, its manual page as text, the README.txt and the sample archive (and
# libdeflate's licence when the program carries libdeflate, as the README.txt then says; and the
# page ztd-audit.html, which the README.txt's first line points to, when the build packs one),
# and in listing-tools/ refaudit.exe and tintaudit.exe with their pages and a readme of their
# own; that every text has CRLF line ends, that each program imports only Windows' own DLLs and
# runs, and runs the unpacked ztd-audit.exe under wine on the zip's sample, which is
# SAMPLE_ARCHIVE byte for byte, and as the README.txt's example with a member CONFIG says.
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
tools=listing-tools
wanted=$(printf '%s\n' README.txt ztd-audit.exe ztd-audit.txt emberoo.ztd \
  $($with_libdeflate && echo libdeflate-COPYING.txt) $([ -n "$page" ] && echo ztd-audit.html) \
  $tools/ $tools/README.txt $tools/refaudit.exe $tools/refaudit.txt $tools/tintaudit.exe \
  $tools/tintaudit.txt | sort)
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
# The first line is what a modder who reads no further needs.
start="drop your .ztd or its folder onto ztd-audit.exe"
[ -n "$page" ] && start="open ztd-audit.html, or $start"
[ "$(head -n 1 "$folder/README.txt")" = "$start"$'\r' ] ||
  fail "README.txt starts with $(head -n 1 "$folder/README.txt")"
grep -q 'ztd-audit.exe C:\\mods\\lion.ztd' "$folder/README.txt" || fail "README.txt lacks the steps"
grep -q 'from hand-made listings' "$folder/$tools/README.txt" &&
  grep -q 'refaudit.exe media.lst txt.lst tintaudit.out' "$folder/$tools/README.txt" ||
  fail "$tools/README.txt does not say what the two programs are for"
grep -q '^ *65 ' "$folder/README.txt" || fail "README.txt lacks the exit codes"
if [ -n "$page" ]; then
  cmp -s "$page" "$folder/ztd-audit.html" || fail "ztd-audit.html is not the page the web preset built"
  grep -q 'double-click ztd-audit.html' "$folder/README.txt" || fail "README.txt does not point to the page"
fi
for text in "$folder"/README.txt "$folder"/ztd-audit.txt "$folder/$tools"/README.txt \
  "$folder/$tools"/refaudit.txt "$folder/$tools"/tintaudit.txt; do
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l < "$text")" ] ||
    fail "${text#"$folder"/} has lines without CRLF line ends"
done
for exe in "$folder"/*.exe "$folder/$tools"/*.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name/ { print tolower($3) }' |
    grep -vxE 'kernel32\.dll|msvcrt\.dll|shell32\.dll')
  [ -z "$dlls" ] || fail "$(basename "$exe") imports $dlls"
done
# Each listing program, from its own folder, prints its usage text without arguments.
# (Into a file: a wine server that the run starts would keep a pipe open.)
for program in refaudit tintaudit; do
  (cd "$folder/$tools" && wine "./$program.exe" > "$scratch/usage.out" 2>&1)
  usage=$(tr -d '\r' < "$scratch/usage.out")
  [[ $usage == *"Usage:"* ]] || fail "$tools/$program.exe without arguments"$'\n'"$usage"
done
# As when double-clicked: with a console window of its own (wine makes one on a terminal), each
# program writes its prompt after what it shows and ends at Enter, with its own code. Enter is pressed each second,
# as the console drops what is typed before the program reads it. The terminal's copy of the
# console moves the cursor over spaces, so they are left out of the comparison.
alone_on_console() { # FOLDER PROGRAM SHOWN CODE
  (for _ in $(seq 20); do sleep 1; printf '\r'; done) |
    (cd "$1" && timeout 40 script -qec "wine ./$2" /dev/null) > "$scratch/console.out" 2>&1
  local code=$? shown
  shown=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$scratch/console.out" | tr -d '\r ')
  [ "$code" = "$4" ] && [[ $shown == *"$3"*"PressEntertoclosethiswindow."* ]] ||
    fail "$2 alone on a console (code $code)"$'\n'"$shown"
}
alone_on_console "$folder" ztd-audit.exe "ztd-audit--helpshowseveryoption." 64
alone_on_console "$folder/$tools" refaudit.exe "{unziplistfile}{txtlistfile}" 0
alone_on_console "$folder/$tools" tintaudit.exe "{unzippallistfile}" 0
cmp -s "$sample" "$folder/emberoo.ztd" || fail "emberoo.ztd is not the sample archive $sample"
report=$(cd "$folder" && LC_ALL=C.UTF-8 wine ./ztd-audit.exe emberoo.ztd | tr -d '\r')
[ "$report" = "$(cat "$expected")" ] || fail "the unpacked ztd-audit.exe on its sample"$'\n'"$report"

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
