#!/usr/bin/env bash
# The WebAssembly programs under node against the native ones, on the bundled sample's listings
# made with the README's recipes and on a few inputs beside them: standard output, standard
# error and the exit code must be the same, byte for byte.
#   tests/web/node_programs_test.sh WASM_BIN NATIVE_BIN SAMPLE_ARCHIVE WORK_FOLDER
# WASM_BIN holds refaudit.js, tintaudit.js and ztd-audit.js (the web preset's bin/), NATIVE_BIN
# the native programs. The listings and native results stay in WORK_FOLDER for the browser
# tests (WORK_FOLDER/native/).
#
# ztd-audit runs with --color never and its default single thread: under node this Emscripten
# takes every stream for a terminal and hands the program none of the environment (NO_COLOR
# included), and a second thread cannot be started.
set -u
export LC_ALL=C
wasm=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
archive=$3
mkdir -p "$4"
work=$(cd "$4" && pwd)
if [ ! -f "$archive" ]; then
  echo "$0: no sample archive at $archive" >&2
  exit 1
fi

cp "$archive" "$work/emberoo.ztd" || exit 1
cd "$work" || exit 1
find . -mindepth 1 ! -name emberoo.ztd -delete

# The README's recipes.
unzip -Z1 emberoo.ztd | grep -i "[.]pal$" > pal.lst
unzip -p emberoo.ztd "*.[aA][nN][iI]" | grep -a -i dir1 | awk '!seen[$0]++' > dir1.lst
unzip -p emberoo.ztd | strings | grep -i "[.]pal$" | awk '!seen[$0]++' > pals.lst
"$native/tintaudit" pal.lst dir1.lst pals.lst > tintaudit.out
unzip -Z1 emberoo.ztd | grep -E -i "[.]ani$|[.]wav$" > media.lst
unzip -v emberoo.ztd | grep -i "[.]txt$" > txt.lst
unzip -p emberoo.ztd emberoo.uca > emberoo.uca
for file in pal.lst dir1.lst pals.lst tintaudit.out media.lst txt.lst emberoo.uca; do
  if [ ! -s "$file" ]; then
    echo "$0: the recipes made no $file from $archive" >&2
    exit 1
  fi
done

# Names with bytes that are not UTF-8 and a line with CR LF, which must reach the output as the
# native program writes them.
{ cat media.lst; printf 'animals/emberoo/caf\xe9.wav\n'; printf 'animals/emberoo/crlf.wav\r\n'; } \
  > odd-media.lst
# A listing larger than the 16 MiB that the WebAssembly memory starts with.
{ cat media.lst; seq -f 'animals/emberoo/sounds/s%06.0f.wav' 1 400000; } > large-media.lst

# name | program | arguments
cases=(
  "tintaudit on the sample|tintaudit|pal.lst dir1.lst pals.lst"
  "refaudit on the sample|refaudit|media.lst txt.lst tintaudit.out emberoo.uca"
  "refaudit -c on the sample|refaudit|-c media.lst txt.lst tintaudit.out emberoo.uca"
  "refaudit usage|refaudit|"
  "tintaudit usage|tintaudit|"
  "refaudit, a listing missing|refaudit|media.lst missing.lst tintaudit.out emberoo.uca"
  "tintaudit, a listing missing|tintaudit|pal.lst dir1.lst missing.lst"
  "refaudit, odd bytes and CR LF|refaudit|odd-media.lst txt.lst tintaudit.out emberoo.uca"
  "refaudit, a large listing|refaudit|large-media.lst txt.lst tintaudit.out emberoo.uca"
  "ztd-audit on the sample|ztd-audit|--color never emberoo.ztd"
  "ztd-audit -c -k on the sample|ztd-audit|--color never -c -k kept emberoo.ztd"
  "ztd-audit --format json|ztd-audit|--color never --format json emberoo.ztd"
  "ztd-audit --format long|ztd-audit|--color never --format long emberoo.ztd"
  "ztd-audit, no such archive|ztd-audit|--color never missing.ztd"
)

passed=0 failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name program arguments <<< "$row"
  read -ra words <<< "$arguments"
  script=$wasm/$program.js
  rm -rf kept
  # The usage text names the program as invoked: the native one is given the script's path.
  (exec -a "$script" "$native/$program" "${words[@]}") > native.out 2> native.err
  native_code=$?
  [ -d kept ] && mv kept native-kept
  node --no-experimental-fetch "$script" "${words[@]}" > wasm.out 2> wasm.err
  wasm_code=$?
  problems=()
  cmp -s native.out wasm.out || problems+=("standard output differs")
  cmp -s native.err wasm.err || problems+=("standard error differs")
  [ "$native_code" = "$wasm_code" ] || problems+=("exit code $wasm_code, natively $native_code")
  if [ -d native-kept ]; then
    diff -r native-kept kept > /dev/null 2>&1 || problems+=("the kept files differ")
    rm -rf native-kept
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: %s: %s\n' "$name" "$(IFS=';'; echo "${problems[*]}")"
    # A crash under node prints a line of the minified script: the first columns are enough.
    diff native.out wasm.out | head -n 10 | cut -c 1-300
    diff native.err wasm.err | head -n 10 | cut -c 1-300
  fi
done

# What the browser tests compare with: NAME.out, NAME.err and NAME.code of the native refaudit.
native_result() { # NAME ARGUMENTS...
  local name=$1
  shift
  "$native/refaudit" "$@" > "native/$name.out" 2> "native/$name.err"
  echo $? > "native/$name.code"
}
mkdir native
native_result report media.lst txt.lst tintaudit.out emberoo.uca
native_result compact -c media.lst txt.lst tintaudit.out emberoo.uca
native_result missing media.lst no-such.lst tintaudit.out emberoo.uca
rm -f native.out native.err wasm.out wasm.err

echo "WebAssembly programs under node: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
