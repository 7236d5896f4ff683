#!/usr/bin/env bash
# End-to-end cases of ztd-audit on archives made with the real zip:
#   ztd_audit_test.sh CASE BIN_FOLDER SAMPLE_ARCHIVE EXAMPLES_FOLDER
set -u
export LC_ALL=C
case_name=$1
bin=$2
sample=$3
examples=$4
audit=$bin/ztd-audit

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
cd "$scratch" || exit 1

failures=0
expect_eq() { # what expected actual
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3")
    failures=$((failures + 1))
  fi
}

# run ARGS...: sets out, err and code.
run() {
  "$@" > out.txt 2> err.txt
  code=$?
  out=$(cat out.txt)
  err=$(cat err.txt)
}

# make_archive NAME MEMBER=CONTENT...: zips the members in the given order.
make_archive() {
  local archive=$1 member
  shift
  mkdir -p members
  for member in "$@"; do
    mkdir -p "members/$(dirname -- "${member%%=*}")"
    printf '%b' "${member#*=}" > "members/${member%%=*}"
  done
  (cd members && zip -q -X "../$archive" -- "${@%%=*}") || exit 1
  rm -rf members
}

case $case_name in
  sample)
    run "$audit" "$sample"
    expect_eq "report" "$(cat "$examples/emberoo.expected")" "$out"
    expect_eq "stderr" "" "$err"
    expect_eq "exit code" 0 "$code"
    run "$audit" -c "$sample"
    expect_eq "compact report" "$(cat "$examples/emberoo-compact.expected")" "$out"
    expect_eq "compact exit code" 0 "$code"
    ;;

  listings_match_recipes)
    cp -- "$sample" "my zoo.ztd"
    run "$audit" -k kept "my zoo.ztd"
    expect_eq "exit code" 0 "$code"
    z="my zoo.ztd"
    unzip -Z1 "$z" | grep -E -i "[.]ani$|[.]wav$" > media
    unzip -v "$z" | grep -i "[.]txt$" > txt
    unzip -Z1 "$z" | grep -i "[.]pal$" > pal
    unzip -p "$z" "*.[aA][nN][iI]" | grep -i dir1 | awk '!seen[$0]++' > dir1
    unzip -p "$z" | strings | grep -i "[.]pal$" | awk '!seen[$0]++' > pals
    "$bin/tintaudit" pal dir1 pals > saved
    for listing in media txt pal dir1 pals saved; do
      if ! cmp -s "$listing" "kept/$listing"; then
        printf 'FAILED: %s differs from the recipe\n' "$listing"
        diff "$listing" "kept/$listing"
        failures=$((failures + 1))
      fi
      [ -s "$listing" ] || { printf 'FAILED: %s is empty\n' "$listing"; failures=$((failures + 1)); }
    done
    ;;

  odd_names)
    make_archive "-my zoo [1] 'x' *.ztd" \
      'animals/a[1]/roar.wav=x' 'animals/a[1]/purr me.wav=x' \
      'cfg/a[1].uca=[Sounds]\nroar = roar\n' 'cfg/a1.uca=[Sounds]\nmeow = meow\n' \
      '-x.uca=[Sounds]\nroar = roar\n'
    run "$audit" "-my zoo [1] 'x' *.ztd" 'cfg/a[1].uca' '-x.uca'
    expect_eq "report" "=== cfg/a[1].uca ===
* Efficiency: animals/a[1]/purr me.wav not in uca, so not needed.

=== -x.uca ===
*** Warning: animals/-x/roar.wav is not in ztd." "$out"
    expect_eq "stderr" "" "$err"
    expect_eq "exit code" 0 "$code"
    ;;

  configs)
    make_archive lion.ztd 'animals/lion/roar.wav=x' 'animals/lion/purr.wav=x' \
      'lion.uca=[Sounds]\nroar = roar\n' 'sub/Lion.AI=[Sounds]\npurr = purr\n'
    mkdir disk
    printf '[Sounds]\nroar = roar\npurr = purr\nhiss = hiss\n' > disk/lion.uca
    run "$audit" lion.ztd disk/lion.uca sub/Lion.AI
    expect_eq "a disk config and a member" "=== disk/lion.uca ===
*** Warning: animals/lion/hiss.wav is not in ztd.

=== sub/Lion.AI ===
* Efficiency: animals/lion/roar.wav not in uca, so not needed." "$out"
    run "$audit" lion.ztd
    expect_eq "every member config" "=== lion.uca ===
* Efficiency: animals/lion/purr.wav not in uca, so not needed.

=== sub/Lion.AI ===
* Efficiency: animals/lion/roar.wav not in uca, so not needed." "$out"
    expect_eq "exit code" 0 "$code"
    run "$audit" -c lion.ztd nowhere.uca lion.uca
    expect_eq "unknown config" "ztd-audit: nowhere.uca is neither a file nor a member of lion.ztd" "$err"
    expect_eq "the others are still audited" "=== lion.uca ===
NOTE: There was 1 Efficiency message for the ztd." "$out"
    expect_eq "unknown config exit code" 66 "$code"
    ;;

  failures)
    make_archive plain.ztd 'animals/lion/roar.wav=x'
    run "$audit" plain.ztd
    expect_eq "no config" "ztd-audit: plain.ztd holds no .uca or .ai file; name a CONFIG" "$err"
    expect_eq "no config exit code" 66 "$code"
    expect_eq "no config output" "" "$out"
    run "$audit" missing.ztd
    expect_eq "missing archive" "ztd-audit: missing.ztd: no such archive" "$err"
    expect_eq "missing archive exit code" 66 "$code"
    printf 'not a zip archive\n' > corrupt.ztd
    run "$audit" corrupt.ztd lion.uca
    expect_eq "corrupt archive" "ztd-audit: corrupt.ztd: unzip cannot read it as a zip archive" "$err"
    expect_eq "corrupt archive exit code" 65 "$code"
    expect_eq "corrupt archive output" "" "$out"
    run "$audit"
    expect_eq "no arguments exit code" 64 "$code"
    ;;

  missing_tool)
    mkdir tools
    for tool in bash env dirname readlink mktemp ln rm cat grep sed awk strings mkdir cp; do
      ln -s "$(command -v "$tool")" "tools/$tool"
    done
    cp -- "$sample" sample.ztd
    run env PATH="$scratch/tools" "$audit" sample.ztd
    expect_eq "message" "ztd-audit: unzip is missing; the Debian package unzip brings it" "$err"
    expect_eq "exit code" 69 "$code"
    ;;

  temporary_files)
    mkdir tmp
    cp -- "$sample" sample.ztd
    TMPDIR=$scratch/tmp run "$audit" sample.ztd
    TMPDIR=$scratch/tmp run "$audit" sample.ztd nowhere.uca
    expect_eq "left after runs" "" "$(ls -A tmp)"
    # A stand-in for refaudit that takes its time, so that the run can be interrupted.
    mkdir slow
    cp -- "$audit" "$bin/tintaudit" slow/
    printf '#!/bin/sh\nsleep 1\n' > slow/refaudit
    chmod +x slow/refaudit
    TMPDIR=$scratch/tmp slow/ztd-audit sample.ztd > /dev/null 2>&1 &
    pid=$!
    for _ in $(seq 50); do [ -n "$(ls -A tmp)" ] && break; sleep 0.1; done
    kill -TERM "$pid"
    wait "$pid"
    expect_eq "exit code after TERM" 143 "$?"
    expect_eq "left after TERM" "" "$(ls -A tmp)"
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
