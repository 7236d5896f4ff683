#!/usr/bin/env bash
# End-to-end cases of ztd-audit on archives made with the real zip, run against the built
# programs: ztd_audit_test.sh CASE BIN_FOLDER SAMPLE_ARCHIVE EXAMPLES_FOLDER [TOOLS_FOLDER]
# With ZTD_AUDIT_EXE set, the cases run that Windows build under wine instead, with its line
# ends turned back into line feeds; the parts that need a POSIX system are left out, and a case
# left with nothing to check ends as skipped (exit code 77).
set -u
export LC_ALL=C
case_name=$1
bin=$2
sample=$3
examples=$4
tools=${5:-}
audit=$bin/ztd-audit

golden=$(cd "$(dirname "$0")" && pwd)/golden
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
cd "$scratch" || exit 1

wine_exe=${ZTD_AUDIT_EXE:-}
if [ -n "$wine_exe" ]; then
  audit=$scratch/wine-ztd-audit
  cat > "$audit" << 'WRAPPER'
#!/usr/bin/env bash
out=$(mktemp) err=$(mktemp)
# Wine reads the command line in the locale's encoding: UTF-8, as the names are.
LC_ALL=C.UTF-8 wine "$ZTD_AUDIT_EXE" "$@" > "$out" 2> "$err"
code=$?
tr -d '\r' < "$out"
tr -d '\r' < "$err" >&2
rm -f "$out" "$err"
exit "$code"
WRAPPER
  chmod +x "$audit"
fi
# Parts of a case that need a POSIX system run on Linux only.
on_linux() { [ -z "$wine_exe" ]; }
# A build under AddressSanitizer: its peak RSS holds the sanitizer's shadow and quarantine, and
# its runtime needs file handles of its own, so those checks are left to the other builds.
sanitized() { on_linux && ldd "$audit" 2> /dev/null | grep -q libasan; }

failures=0 checks=0
expect_eq() { # what expected actual
  checks=$((checks + 1))
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3")
    failures=$((failures + 1))
  fi
}

# run ARGS...: sets out, err and code.
run() {
  "$@" > out.txt 2> err.txt < /dev/null
  code=$?
  out=$(cat out.txt)
  err=$(cat err.txt)
}

# make_archive NAME MEMBER=CONTENT...: zips the members in the given order.
make_archive() {
  local archive=$1 member
  shift
  rm -rf members && mkdir -p members
  for member in "$@"; do
    mkdir -p "members/$(dirname -- "${member%%=*}")"
    printf '%b' "${member#*=}" > "members/${member%%=*}"
  done
  (cd members && zip -q -X "../$archive" -- "${@%%=*}") || exit 1
  rm -rf members
}

# The five listings as the recipes of the usage texts make them, with the real tools.
recipes() { # archive folder
  mkdir -p "$2"
  unzip -Z1 "$1" | grep -E -i "[.]ani$|[.]wav$" > "$2/media.lst"
  unzip -v "$1" | grep -i "[.]txt$" > "$2/txt.lst"
  unzip -Z1 "$1" | grep -i "[.]pal$" > "$2/pal.lst"
  unzip -p "$1" "*.[aA][nN][iI]" | grep -a -i dir1 | awk '!seen[$0]++' > "$2/dir1.lst"
  unzip -p "$1" | strings | grep -i "[.]pal$" | awk '!seen[$0]++' > "$2/pals.lst"
  "$bin/tintaudit" "$2/pal.lst" "$2/dir1.lst" "$2/pals.lst" > "$2/tintaudit.out"
}

same_files() { # what expected_folder actual_folder file...
  local what=$1 expected=$2 actual=$3 file
  shift 3
  for file in "$@"; do
    checks=$((checks + 1))
    if ! cmp -s "$expected/$file" "$actual/$file"; then
      printf 'FAILED: %s: %s differs\n' "$what" "$file"
      diff "$expected/$file" "$actual/$file" | head -20
      failures=$((failures + 1))
    fi
  done
}

# patch_bytes FILE OFFSET BYTES: overwrites bytes in place (BYTES as printf writes them).
patch_bytes() {
  printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

readonly listings=(media.lst txt.lst pal.lst dir1.lst pals.lst tintaudit.out)

# An archive with a finding of every kind but the backslash error (which takes the place of the
# unused palettes): general-info files with and without the internal name, a missing
# animation and sounds, a value cut at a blank, a path outside the animal's folder, a dir1
# setting and a palette name without palettes, an unused palette, wav and txt files, and a
# duplicate.
make_every_kind() { # archive
  make_archive "$1" \
    'lion.uca=cGeneralInfoFileName = animals/lion/info.txt\ncGeneralInfoFileName = animals/other/info.txt\n\n[AnimPath]\nm = animals/lion/m\n\n[m/Animations]\nwalk = walk\nidle = idle\n\n[Sounds]\nroar = roar\nhop = hop\npurr = a purr\nfar = animals/lynks/far.wav\n' \
    'animals/lion/m/walk/walk.ani=dir1 = lion\ndir2 = m\ndir1 = gone\n' \
    'animals/lion/m/walk/walk/n=\x15\x00\x00\x00animals/lion/lion.pal\x00\x15\x00\x00\x00animals/lion/glow.pal\x00' \
    'animals/lion/lion.pal=PAL' 'animals/lion/old.pal=PAL2' 'animals/lion/roar.wav=RIFF1' \
    'animals/lion/Extra_Growl.WAV=RIFF2' 'animals/lion/a.txt=same\n' 'animals/lion/b.txt=same\n'
}

# jq_is WHAT FILTER FILE: the filter gives true on the JSON document.
jq_is() {
  expect_eq "$1" true "$(jq -c "$2" "$3" 2>&1)"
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
    # The report equals what the two programs print on the listings that -k keeps.
    run "$audit" -k kept "$sample"
    "$bin/refaudit" kept/media.lst kept/txt.lst kept/tintaudit.out kept/emberoo.uca > by-hand
    expect_eq "report by hand from the kept files" "=== emberoo.uca ===
$(cat by-hand)" "$out"
    # Nothing is written anywhere but -k DIR (wine keeps files of its own in TMPDIR).
    if on_linux; then
      mkdir tmp
      before=$(ls -A)
      TMPDIR=$scratch/tmp run "$audit" -j 3 "$sample"
      expect_eq "temporary folder" "" "$(ls -A tmp)"
      expect_eq "working folder" "$before" "$(ls -A)"
    fi
    ;;

  listings_match_recipes)
    # The sample, an archive of odd names and contents, stored and deflated.
    cp -- "$sample" "my zoo.ztd"
    printf 'x' > one
    make_archive odd.ztd 'animals/lion/Walk.ANI=key = 1\r\ndir1 = Lion\r\n' \
      'animals/lion/run.ani=\x00\x01dir1 = gone\x00tail\nDIR1=Lion\n' \
      'animals/lion/lion.pal=PAL\x00\x01' 'animals/lion/a b [1].wav=RIFF' \
      'animals/lion/-x.txt=text\n' 'animals/lion/same.txt=text\n' 'lion.uca=[Sounds]\n' \
      'animals/lion/empty.ani=' \
      'animals/lion/N=\x08\x00\x00\x00animals/lion/lion.pal\x00\x00\x01\x02animals/lion/Glow.PAL'
    zip -q -0 -X stored.ztd odd.ztd
    for z in "my zoo.ztd" odd.ztd stored.ztd; do
      rm -rf kept expected
      run "$audit" -k kept -- "$z" lion.uca
      recipes "$z" expected
      same_files "$z" expected kept "${listings[@]}"
    done
    ;;

  odd_names)
    # Windows names hold no '*'.
    odd="-my zoo [1] 'x' *.ztd"
    on_linux || odd="-my zoo [1] 'x' +.ztd"
    make_archive "$odd" \
      'animals/a[1]/roar.wav=x' 'animals/a[1]/purr me.wav=x' \
      'cfg/a[1].uca=[Sounds]\nroar = roar\n' 'cfg/a1.uca=[Sounds]\nmeow = meow\n' \
      '-x.uca=[Sounds]\nroar = roar\n'
    run "$audit" -- "$odd" 'cfg/a[1].uca' '-x.uca'
    expect_eq "report" "=== cfg/a[1].uca ===
* Efficiency: animals/a[1]/purr me.wav not in uca, so not needed.

=== -x.uca ===
*** Warning: animals/-x/roar.wav is not in ztd." "$out"
    expect_eq "stderr" "" "$err"
    expect_eq "exit code" 0 "$code"
    run "$audit" "$odd"
    expect_eq "a leading dash without -- is an option" 64 "$code"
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
    # With no CONFIG the archive's own configs are read, never a file of the same name here.
    printf '[Sounds]\nhiss = hiss\n' > lion.uca
    run "$audit" lion.ztd
    expect_eq "a file beside the archive is not the member" "=== lion.uca ===" \
      "$(printf '%s\n' "$out" | head -1)"
    expect_eq "the member's report" "* Efficiency: animals/lion/purr.wav not in uca, so not needed." \
      "$(printf '%s\n' "$out" | sed -n 2p)"
    rm lion.uca
    run "$audit" -c lion.ztd nowhere.uca lion.uca
    expect_eq "unknown config" "ztd-audit: nowhere.uca is neither a file nor a member of lion.ztd" "$err"
    expect_eq "the others are still audited" "=== lion.uca ===
NOTE: There was 1 Efficiency message for the ztd." "$out"
    expect_eq "unknown config exit code" 66 "$code"
    # A config on disk that cannot be opened is not looked for among the members. Root reads
    # every file, so root runs a copy of the program here as another user.
    if on_linux; then
      printf '[Sounds]\n' > locked.uca && chmod 000 locked.uca
      as_other=() program=$audit
      if [ "$(id -u)" -eq 0 ]; then
        cp "$audit" ztd-audit-copy && chmod 755 ztd-audit-copy && chmod 644 lion.ztd
        chmod 711 "$scratch"
        as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups) program=./ztd-audit-copy
      fi
      run "${as_other[@]}" "$program" -c lion.ztd locked.uca lion.uca
      expect_eq "unreadable config" "ztd-audit: locked.uca: cannot be read: Permission denied" "$err"
      expect_eq "unreadable config: the others are still audited" "=== lion.uca ===
NOTE: There was 1 Efficiency message for the ztd." "$out"
      expect_eq "unreadable config exit code" 66 "$code"
    fi
    # A FIFO as a config, options after the operands and combined short options.
    if on_linux; then
      mkdir fifo
      mkfifo fifo/lion.uca
      printf '[Sounds]\nroar = roar\n' > fifo/lion.uca &
      run "$audit" lion.ztd fifo/lion.uca -ck kept
      wait
      expect_eq "a FIFO config" "=== fifo/lion.uca ===
NOTE: There was 1 Efficiency message for the ztd." "$out"
      expect_eq "the FIFO's content is kept" "[Sounds]
roar = roar" "$(cat kept/lion.uca)"
    fi
    ;;

  command_line)
    run "$audit" --help
    expect_eq "help exit code" 0 "$code"
    expect_eq "help on standard output" "usage: ztd-audit [OPTION...] ARCHIVE [CONFIG...]" \
      "$(printf '%s\n' "$out" | head -1)"
    run "$audit" -h
    expect_eq "-h" 0 "$code"
    run "$audit" --version
    expect_eq "version" "ztd-audit $(sed -n 's/^project(ztd_audit VERSION \([0-9.]*\).*/\1/p' "$examples/../CMakeLists.txt")" "$out"
    run "$audit"
    expect_eq "no arguments" 64 "$code"
    expect_eq "no arguments: usage on standard error" "ztd-audit: no ARCHIVE given" \
      "$(printf '%s\n' "$err" | head -1)"
    run "$audit" --bogus "$sample"
    expect_eq "unknown option" 64 "$code"
    run "$audit" -j 0 "$sample"
    expect_eq "-j 0" 64 "$code"
    run "$audit" -k
    expect_eq "-k without a folder" 64 "$code"
    run "$audit" -k '' "$sample"
    expect_eq "-k with an empty folder name" 64 "$code"
    expect_eq "-k with an empty folder name: message" "ztd-audit: -k: the folder name is empty" \
      "$(printf '%s\n' "$err" | head -1)"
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
    expect_eq "corrupt archive exit code" 65 "$code"
    expect_eq "corrupt archive output" "" "$out"
    [[ $err == "ztd-audit: corrupt.ztd: "* ]] || expect_eq "corrupt archive message" "ztd-audit: corrupt.ztd: ..." "$err"
    if on_linux; then
      mkfifo pipe.ztd
      run "$audit" pipe.ztd
      expect_eq "a FIFO as the archive: no wait, exit code" 65 "$code"
      expect_eq "a FIFO as the archive: message" "ztd-audit: pipe.ztd: neither a file nor a folder" "$err"
    fi
    # -k into a folder that cannot be made, and standard output on a full disk.
    printf 'x' > file
    run "$audit" -k file/sub "$sample"
    expect_eq "-k that cannot be written" 73 "$code"
    if on_linux; then
    "$audit" "$sample" > /dev/full 2> err.txt
    expect_eq "full disk" 74 "$?"
    expect_eq "full disk message" "ztd-audit: Standard output could not be written." "$(cat err.txt)"
    # A reader that stops early ends the run quietly.
    "$audit" "$sample" 2> err.txt | head -1 > /dev/null
    expect_eq "closed pipe: no message" "" "$(cat err.txt)"
    fi
    ;;

  kept_files)
    # Each kept file is there whole or not at all, and is never written through a link.
    run "$audit" -k kept "$sample"
    expect_eq "the kept files and nothing else" "$(printf '%s\n' "${listings[@]}" emberoo.uca | sort)" \
      "$(ls -A kept | sort)"
    if on_linux; then
      printf 'mine\n' > victim
      mkdir linked
      ln -s ../victim linked/media.lst && ln -s ../victim linked/emberoo.uca
      ln -s ../made-through-a-link linked/txt.lst
      run "$audit" -k linked "$sample"
      expect_eq "links at kept names: exit code" 0 "$code"
      expect_eq "a link's target is left as it was" "mine" "$(cat victim)"
      expect_eq "a dangling link's target is not made" "" "$(ls -d made-through-a-link 2> /dev/null)"
      for file in media.lst txt.lst emberoo.uca; do
        [ -f "linked/$file" ] && [ ! -L "linked/$file" ] ||
          expect_eq "linked/$file replaced by a file" "a file" "$(ls -l "linked/$file")"
      done
      same_files "links at kept names" kept linked "${listings[@]}" emberoo.uca
      # A signal or a failure while the second file is written: the first is whole, the second
      # is not there, and no temporary is left. strace stops the run on its second fsync, when
      # the second file is written out but not yet in place.
      if command -v strace > /dev/null; then
        on_second_fsync() { # INJECTION ARGS...
          local injection=$1
          shift
          ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e trace=fsync \
            -e "inject=fsync:$injection:when=2" "$audit" "$@" > out.txt 2> err.txt
          code=$?
          err=$(cat err.txt)
        }
        on_second_fsync signal=SIGTERM -k stopped "$sample"
        expect_eq "SIGTERM in the middle of -k: ended by the signal" 143 "$code"
        expect_eq "SIGTERM in the middle of -k: the files kept" media.lst "$(ls -A stopped)"
        same_files "SIGTERM in the middle of -k" kept stopped media.lst
        on_second_fsync error=ENOSPC -k full "$sample"
        expect_eq "a full disk in the middle of -k: exit code" 73 "$code"
        expect_eq "a full disk in the middle of -k: message" \
          "ztd-audit: cannot write full/txt.lst: No space left on device" "$err"
        expect_eq "a full disk in the middle of -k: the files kept" media.lst "$(ls -A full)"
      else
        echo "strace is not installed: -k is not interrupted"
      fi
    fi
    ;;

  archive_forms)
    # A comment, ZIP64, data descriptors, bytes before the zip, a long member name: the same
    # report as the plain archive.
    make_archive plain.ztd 'animals/lion/roar.wav=x' 'animals/lion/walk/walk.ani=dir1 = lion\n' \
      'lion.uca=[Sounds]\nroar = roar\npurr = purr\n'
    run "$audit" plain.ztd
    expected_report=$out
    expect_eq "plain archive" "=== lion.uca ===
*** Warning: animals/lion/purr.wav is not in ztd.
***** Error: \".ani\" dir1 setting of lion is not in ztd." "$expected_report"
    cp plain.ztd comment.ztd
    printf '     512  Defl:N      300  41%% 2026-12-18 12:16 1a2b3c4d  animals/lion/purr.txt\n' |
      zip -q -z comment.ztd
    mkdir forms && (cd forms && unzip -q ../plain.ztd)
    (cd forms && zip -q -X -fz ../zip64.ztd animals/lion/roar.wav animals/lion/walk/walk.ani lion.uca)
    (cd forms && for m in animals/lion/roar.wav animals/lion/walk/walk.ani lion.uca; do
      cat "$m" | zip -q -X - - > "../piped-$(basename "$m").zip"; done)
    { printf '#!/bin/sh\nexit 0\n'; cat plain.ztd; } > sfx.ztd
    for z in comment.ztd zip64.ztd sfx.ztd; do
      run "$audit" "$z"
      expect_eq "$z" "$expected_report" "$out"
      expect_eq "$z exit code" 0 "$code"
    done
    # Data descriptors: zip writing to a pipe names its member "-".
    run "$audit" piped-lion.uca.zip -
    expect_eq "data descriptors" "=== - ===
*** Warning: animals/-/roar.wav is not in ztd.
*** Warning: animals/-/purr.wav is not in ztd." "$out"
    expect_eq "data descriptors exit code" 0 "$code"
    # A member name of more than 3 KiB, in folders short enough for the file system.
    long=animals/lion
    for _ in $(seq 14); do long=$long/$(printf 'n%.0s' $(seq 240)); done
    long=$long/x.wav
    mkdir -p "long/$(dirname "$long")" && printf x > "long/$long" && printf '[Sounds]\n' > long/lion.uca
    (cd long && zip -q -X ../long.ztd lion.uca "$long")
    run "$audit" long.ztd
    expect_eq "a long member name" "=== lion.uca ===
* Efficiency: $long not in uca, so not needed." "$out"
    # The folder the archive was made from audits as the archive does; links to folders are
    # not followed.
    on_linux && ln -s /usr forms/animals/lion/link
    run "$audit" forms
    expect_eq "a folder as the archive" "$expected_report" "$out"
    rm -rf kept-zip kept-folder
    "$audit" -k kept-zip plain.ztd > /dev/null && "$audit" -k kept-folder forms > /dev/null
    for listing in media.lst pal.lst dir1.lst pals.lst; do
      cmp -s kept-zip/$listing kept-folder/$listing ||
        expect_eq "folder $listing" "$(cat kept-zip/$listing)" "$(cat kept-folder/$listing)"
    done
    # A folder's text files get the CRC-32 column that zip gives them.
    mkdir -p crcs/animals/lion && printf 'hello\n' > crcs/animals/lion/a.txt
    printf '[Sounds]\n' > crcs/lion.uca
    (cd crcs && zip -q -X -r ../crcs.ztd .)
    rm -rf kept-zip kept-folder
    "$audit" -k kept-zip crcs.ztd > /dev/null && "$audit" -k kept-folder crcs > /dev/null
    same_files "a folder's txt listing" kept-zip kept-folder txt.lst
    # Member names with a line feed show as unzip shows them.
    mkdir nl && printf x > "nl/a
b.wav" && printf '[Sounds]\n' > nl/x.uca
    (cd nl && zip -q -X ../nl.ztd x.uca "a
b.wav")
    rm -rf kept expected
    run "$audit" -k kept nl.ztd
    recipes nl.ztd expected
    same_files "a name with a line feed" expected kept media.lst
    ;;

  broken_archives)
    # Each fault ends the run with 65, one line naming the archive and the member, no report.
    make_archive base.ztd 'animals/lion/walk.ani=dir1 = lion\n' 'lion.uca=[Sounds]\n'
    mkdir enc && (cd enc && printf 'dir1 = x\n' > walk.ani && zip -q -X -P secret ../encrypted.ztd walk.ani)
    # The method field of both headers patched to 12 (bzip2).
    cp base.ztd method.ztd
    for at in $(grep -obUaP 'PK\x03\x04' method.ztd | cut -d: -f1); do patch_bytes method.ztd $((at + 8)) '\x0c\x00'; done
    for at in $(grep -obUaP 'PK\x01\x02' method.ztd | cut -d: -f1); do patch_bytes method.ztd $((at + 10)) '\x0c\x00'; done
    # A flipped byte of stored content, and an archive cut in the middle.
    mkdir st && (cd st && printf 'dir1 = lion\n' > walk.ani && zip -q -X -0 ../crc.ztd walk.ani)
    patch_bytes crc.ztd "$(grep -obUa 'dir1 = lion' crc.ztd | head -1 | cut -d: -f1)" 'e'
    head -c 40 base.ztd > truncated.ztd
    # Two central entries for the first member's local header.
    cp base.ztd overlap.ztd
    at=$(grep -obUaP 'PK\x01\x02' overlap.ztd | tail -1 | cut -d: -f1)
    patch_bytes overlap.ztd $((at + 42)) '\x00\x00\x00\x00'
    # An end record that counts no entries over a directory of two.
    cp base.ztd no-entries.ztd
    at=$(grep -obUaP 'PK\x05\x06' no-entries.ztd | cut -d: -f1)
    patch_bytes no-entries.ztd $((at + 8)) '\x00\x00\x00\x00'
    for z in encrypted.ztd method.ztd crc.ztd truncated.ztd overlap.ztd no-entries.ztd; do
      run "$audit" "$z" x.uca
      expect_eq "$z exit code" 65 "$code"
      expect_eq "$z output" "" "$out"
      [[ $err == "ztd-audit: $z: "* && $err != *$'\n'* ]] ||
        expect_eq "$z message" "ztd-audit: $z: ..." "$err"
    done
    run "$audit" overlap.ztd
    expect_eq "two entries over one local header" "ztd-audit: overlap.ztd: animals/lion/walk.ani: overlapping data (it shares its local header at offset 0 with lion.uca)" "$err"
    ;;

  bombs)
    # Hostile archives from the generator: each ends in seconds, in bounded memory.
    if on_linux; then
      for kind in uca ani ani-zeros zeros overlap configs-small; do
        "$tools/make_archive" bomb $kind $kind.ztd || exit 1
      done
      measure() { # archive: sets seconds, rss_kib and code
        read -r seconds rss_kib code < <("$tools/time_command" out.txt "$audit" "$1" 2> err.txt)
        err=$(cat err.txt)
      }
      measure uca.ztd
      expect_eq "a 3 GiB config: exit code" 65 "$code"
      [[ $err == "ztd-audit: uca.ztd: lion.uca: "* ]] || expect_eq "a 3 GiB config: message" "..." "$err"
      measure ani-zeros.ztd
      expect_eq "1.5 GiB of zeros before a dir1 line: exit code" 65 "$code"
      [[ $err == *"walk.ani: line longer than"* ]] || expect_eq "zeros before dir1: message" "..." "$err"
      measure zeros.ztd
      expect_eq "a 1 GiB member of zeros: exit code" 0 "$code"
      sanitized || [ "$rss_kib" -lt $((64 * 1024)) ] || expect_eq "a 1 GiB member of zeros: peak RSS under 64 MiB" "<65536" "$rss_kib"
      measure ani.ztd
      expect_eq "a 3 GiB animation: exit code" 0 "$code"
      sanitized || [ "$rss_kib" -lt $((64 * 1024)) ] || expect_eq "a 3 GiB animation: peak RSS under 64 MiB" "<65536" "$rss_kib"
      # 1,000 entries over that member's one local header: refused at once, not inflated 1,000 times.
      measure overlap.ztd
      expect_eq "1,000 entries over one 1 GiB member: exit code" 65 "$code"
      [[ $err == "ztd-audit: overlap.ztd: animals/lion/m/walk/walk/N: overlapping data (it shares its local header at offset "*" with animals/lion/m/walk/walk/N1)" ]] ||
        expect_eq "1,000 entries over one member: message" "..." "$err"
      awk -v s="$seconds" 'BEGIN { exit !(s < 1) }' || expect_eq "1,000 entries over one member: under a second" "<1" "$seconds"
      # A million findings of 20 configs: each config's are written when its audit ends, and
      # only its counts are kept after it.
      for format in report json; do
        read -r seconds rss_kib code < <("$tools/time_command" out.txt "$audit" --format $format configs-small.ztd 2> err.txt)
        expect_eq "a million findings in $format: exit code" 0 "$code"
        sanitized || [ "$rss_kib" -lt $((64 * 1024)) ] || expect_eq "a million findings in $format: peak RSS under 64 MiB" "<65536" "$rss_kib"
      done
      expect_eq "a million findings: the last config's totals" '{"errors":0,"warnings":0,"efficiency":50000,"notes":0}' \
        "$(jq -c '.configs[19].totals' out.txt)"
    fi
    ;;

  chunk_boundaries)
    # Members a little longer than a whole number of 64 KiB chunks, deflated by zip at three
    # levels: inflate often still holds output when their data runs out.
    mkdir sizes && printf '[Sounds]\n' > sizes/lion.uca
    seq 1 200000 | sed 's/$/ dir1 = pal/' > text
    for chunks in $(seq 1 26); do
      for extra in 1 100 155; do head -c $((chunks * 65536 + extra)) /dev/zero > "sizes/z$chunks-$extra"; done
      head -c $((chunks * 65536 + 7)) text > "sizes/t$chunks"
    done
    for level in 1 6 9; do
      (cd sizes && zip -q -X -$level ../level$level.ztd lion.uca z* t*)
      unzip -tq level$level.ztd > /dev/null || expect_eq "zip -$level: unzip -t" "passes" "fails"
      run "$audit" level$level.ztd
      expect_eq "zip -$level: exit code" 0 "$code"
      expect_eq "zip -$level: messages" "" "$err"
    done
    ;;

  threads)
    # The listings and the report are the same bytes for every number of threads.
    "$tools/make_archive" realistic big.ztd --small || exit 1
    for z in "$sample" big.ztd; do
      rm -rf one eight
      "$audit" -j 1 -k one "$z" > one.txt
      "$audit" -j 8 -k eight "$z" > eight.txt
      cmp -s one.txt eight.txt || expect_eq "$z: report with -j 8" "$(cat one.txt)" "$(cat eight.txt)"
      same_files "$z with -j 8" one eight "${listings[@]}"
    done
    if on_linux && ! sanitized; then
      # Too few file handles for 32 threads: fewer threads read the members, with the same report.
      (ulimit -n 6 && "$audit" -j 32 big.ztd > few.txt 2> few-err.txt)
      expect_eq "-j 32 with 6 file handles: exit code" 0 "$?"
      expect_eq "-j 32 with 6 file handles: no message" "" "$(cat few-err.txt)"
      cmp -s one.txt few.txt || expect_eq "-j 32 with 6 file handles" "$(cat one.txt)" "$(cat few.txt)"
    fi
    ;;

  windows_names)
    # Names the Windows way: a drive letter and backslashes, spaces and a non-ASCII character
    # in the archive's name, a member and the -k folder.
    make_archive "zoo é.ztd" 'animals/lion/roar.wav=x' 'animals/lion/walk/walk.ani=dir1 = lion\n' \
      'cfg é/lion.uca=[Sounds]\nroar = roar\n'
    run "$audit" "zoo é.ztd"
    expected_report=$out
    expect_eq "non-ASCII names" "=== cfg é/lion.uca ===
***** Error: \".ani\" dir1 setting of lion is not in ztd." "$expected_report"
    if [ -n "$wine_exe" ]; then
      windows_path="Z:$(printf '%s' "$scratch" | tr / '\\')"
      run "$audit" -k "$windows_path\\kept é" "$windows_path\\zoo é.ztd"
    else
      run "$audit" -k "$scratch/kept é" "$scratch/zoo é.ztd"
    fi
    expect_eq "a full path" "$expected_report" "$out"
    expect_eq "a full path: exit code" 0 "$code"
    expect_eq "the config kept under its name" "[Sounds]
roar = roar" "$(cat "kept é/lion.uca")"
    ;;

  formats)
    # Each format on the sample and on an archive of every kind of finding, against its golden
    # file; the notes and hints go to standard error in the text formats only.
    cp -- "$sample" emberoo.ztd
    make_every_kind every.ztd
    every_hint='ztd-audit: hint: lion.uca:14: only "a" of the value "a purr" is read: a value ends at its first blank'
    for archive in emberoo every; do
      for format in report long json github; do
        run "$audit" --format "$format" "$archive.ztd"
        golden_file=$golden/$archive.$format
        [ "$archive.$format" = emberoo.report ] && golden_file=$examples/emberoo.expected
        expect_eq "$archive.ztd --format $format" "$(cat "$golden_file")" "$out"
        expect_eq "$archive.ztd --format $format: exit code" 0 "$code"
        hint=
        [ "$archive.$format" = every.report ] &&
          hint="ztd-audit: note: 1 missing reference outside the animal's folder passed over; --format long shows them
$every_hint"
        [ "$archive.$format" = every.long ] && hint=$every_hint
        expect_eq "$archive.ztd --format $format: standard error" "$hint" "$err"
      done
    done
    # A folder's members lie below its path, where an editor finds them.
    mkdir every && (cd every && unzip -q ../every.ztd)
    run "$audit" --format long every
    expect_eq "a folder in --format long" "$(sed '$!s|^|every/|' "$golden/every.long")" "$out"
    # The JSON document, read by a real parser, field by field.
    "$audit" --format json every.ztd > every.json 2> /dev/null
    jq_is "archive and config" '.archive == "every.ztd" and (.configs | length) == 1 and
      .configs[0].config == "lion.uca" and .configs[0].member == "lion.uca" and
      .configs[0].internal_name == "lion"' every.json
    jq_is "a missing sound at its config line" '[.configs[0].findings[] | select(.path ==
      "animals/lion/hop.wav")] == [{"severity": "warning", "kind": "missing_file",
      "path": "animals/lion/hop.wav", "member": "lion.uca", "file": "lion.uca", "line": 13,
      "related": null, "message": "animals/lion/hop.wav is not in ztd",
      "report": "*** Warning: animals/lion/hop.wav is not in ztd."}]' every.json
    jq_is "a duplicate names its earlier file" '[.configs[0].findings[] | select(.kind ==
      "duplicate") | [.member, .related.member, .related.path]] ==
      [["animals/lion/b.txt", "animals/lion/a.txt", "animals/lion/a.txt"]]' every.json
    jq_is "a dir1 setting at its animation and line" '[.configs[0].findings[] | select(.kind ==
      "dir1_missing") | [.severity, .path, .member, .line]] ==
      [["error", "gone", "animals/lion/m/walk/walk.ani", 3]]' every.json
    jq_is "a palette name at its image" '[.configs[0].findings[] | select(.kind ==
      "palette_missing") | .member] == ["animals/lion/m/walk/walk/n"]' every.json
    jq_is "an unused file in its real case" '[.configs[0].findings[] | select(.kind ==
      "unused_file") | .member] == ["animals/lion/Extra_Growl.WAV", "animals/lion/a.txt",
      "animals/lion/b.txt"]' every.json
    jq_is "the unused palette, once, at its member" '[.configs[0].findings[] | select(.path ==
      "animals/lion/old.pal") | [.kind, .member, .report]] == [["unused_palette",
      "animals/lion/old.pal", "* Efficiency: animals/lion/old.pal not used, so not needed."]]' \
      every.json
    jq_is "a path outside the animal is a note that the report does not print" '
      [.configs[0].findings[] | select(.severity == "note") | [.kind, .path, .line, .report]] ==
      [["outside_animal", "animals/lynks/far.wav", 15, null]]' every.json
    jq_is "totals match the findings" '.configs[0] as $c | $c.totals == {"errors": 2,
      "warnings": 5, "efficiency": 5, "notes": 1} and ([$c.findings[] | select(.severity ==
      "warning")] | length) == $c.totals.warnings and .totals == $c.totals' every.json
    jq_is "the cut value as a hint" '.hints == [{"severity": "note", "kind": "value_cut",
      "member": "lion.uca", "file": "lion.uca", "line": 14, "message":
      "only \"a\" of the value \"a purr\" is read: a value ends at its first blank"}]' every.json
    # The backslash error at the image that names the palette.
    make_archive backslash.ztd 'lion.uca=[Sounds]\n' 'animals/lion/lion.pal=PAL' \
      'animals/lion/walk/n=\x00animals\\lion\\x.pal\x00'
    run "$audit" --format long backslash.ztd
    expect_eq "backslash error" "animals/lion/walk/n: error: Pal file path has backslash
totals: 1 error, 0 warnings, 0 efficiency messages, 0 notes" "$out"
    # Member names that are not UTF-8, and texts that need escaping.
    make_archive odd.ztd 'lion.uca=[Sounds]\n' $'animals/lion/caf\xe9.wav=x' \
      'animals/lion/50%,a:b.wav=x'
    "$audit" --format json odd.ztd > odd.json
    jq_is "invalid UTF-8 becomes U+FFFD" '[.configs[0].findings[].member] ==
      ["animals/lion/caf\ufffd.wav", "animals/lion/50%,a:b.wav"]' odd.json
    run "$audit" --format github odd.ztd
    expect_eq "github escapes" "::notice file=animals/lion/50%25%2Ca%3Ab.wav,title=efficiency::animals/lion/50%25,a:b.wav not in uca, so not needed" \
      "$(printf '%s\n' "$out" | tail -1)"
    ;;

  fail_on)
    # --fail-on LEVEL against archives whose gravest finding is an error, a warning, an
    # efficiency message and a note.
    cp -- "$sample" error.ztd
    make_archive warning.ztd 'lion.uca=[Sounds]\nroar = roar\n'
    make_archive efficiency.ztd 'lion.uca=[Sounds]\n' 'animals/lion/roar.wav=x'
    make_archive note.ztd 'lion.uca=[Sounds]\nfar = animals/lynx/far.wav\n'
    rows=("error 1 0 0 0" "warning 1 1 0 0" "efficiency 1 1 1 0" "none 0 0 0 0")
    for row in "${rows[@]}"; do
      read -r level for_error for_warning for_efficiency for_note <<< "$row"
      for archive in error warning efficiency note; do
        eval "expected=\$for_$archive"
        run "$audit" --fail-on "$level" "$archive.ztd"
        expect_eq "--fail-on $level on $archive.ztd" "$expected" "$code"
      done
    done
    for format in long json github; do
      run "$audit" --format "$format" --fail-on warning warning.ztd
      expect_eq "--fail-on in --format $format" 1 "$code"
    done
    run "$audit" --fail-on error error.ztd missing.uca
    expect_eq "other codes come first" 66 "$code"
    run "$audit" --fail-on fatal error.ztd
    expect_eq "an unknown level" 64 "$code"
    ;;

  hints)
    # Each hint once, on standard error in the text formats and as a note in the others.
    make_archive wrong.ztd 'clean/lion.uca=[Sounds]\nroar = roar\n' 'clean/animals/lion/roar.wav=x'
    wrong_hint="ztd-audit: hint: wrong.ztd: every member lies under clean/, not animals/: the archive was made from the wrong folder; zip it again from inside clean/, into a new archive (cd clean && zip -r ../new.ztd .)"
    run "$audit" wrong.ztd
    expect_eq "wrong top folder" "$wrong_hint" "$err"
    run "$audit" --format long wrong.ztd clean/lion.uca clean/lion.uca
    expect_eq "once per run" "$wrong_hint" "$err"
    run "$audit" --format github wrong.ztd
    expect_eq "wrong top folder in github" "::notice file=wrong.ztd,title=hint::every member lies under clean/, not animals/: the archive was made from the wrong folder; zip it again from inside clean/, into a new archive (cd clean && zip -r ../new.ztd .)" \
      "$(printf '%s\n' "$out" | tail -1)"
    expect_eq "no hint on standard error in github" "" "$err"
    make_archive long.ztd 'emberrootwo.uca=[Sounds]\nroar = roar\n' \
      'animals/emberrootwo/roar.wav=x'
    run "$audit" long.ztd
    expect_eq "8 characters of a longer name" "ztd-audit: hint: emberrootwo.uca: the audit matches paths by the internal name emberroo, the first 8 characters of emberrootwo, so a reference without a folder looks in animals/emberroo/, not in animals/emberrootwo/" "$err"
    make_archive full.ztd 'emberrootwo.uca=[Sounds]\nroar = animals/emberrootwo/roar\n' \
      'animals/emberrootwo/roar.wav=x'
    run "$audit" full.ztd
    expect_eq "no hint when the references name the longer folder" "" "$err"
    make_archive slash.ztd 'lion.uca=[Sounds]\nroar = animals/lion\\roar.wav\n' \
      'animals/lion/roar.wav=x'
    run "$audit" slash.ztd
    expect_eq "backslash against slash" "ztd-audit: hint: lion.uca:2: the archive holds animals/lion/roar.wav, which differs from animals/lion\\roar.wav only in \\ against /: write the path as the archive holds it" "$err"
    make_archive members.ztd 'lion.uca=[Sounds]\nroar = roar\n' 'animals\lion\roar.wav=x'
    run "$audit" members.ztd
    expect_eq "a member with backslashes" "ztd-audit: hint: lion.uca:2: the archive holds animals\\lion\\roar.wav, which differs from animals/lion/roar.wav only in \\ against /: write the path as the archive holds it" "$err"
    make_archive cut.ztd 'lion.uca=[Sounds]\npurr = a purr  ; soft\nroar = a  roar\n'
    run "$audit" --format json cut.ztd
    expect_eq "a cut value, the first of two, in json" '[{"kind":"value_cut","line":2,"message":"only \"a\" of the value \"a purr\" is read: a value ends at its first blank"}]' \
      "$(printf '%s' "$out" | jq -c '[.hints[] | {kind, line, message}]')"
    expect_eq "no hint on standard error in json" "" "$err"
    run "$audit" "$sample"
    expect_eq "no hint for the sample" "" "$err"
    ;;

  terminal)
    # On a terminal, severities are coloured unless NO_COLOR is set, and control characters
    # from the archive are shown as ^[; in a pipe the bytes stay as they are.
    if on_linux; then
      make_archive escape.ztd 'lion.uca=[Sounds]\n' 'animals/lion/walk.ani=dir1 = \x1b[2j\x07x\n'
      esc=$(printf '\x1b')
      on_terminal() { script -qec "$*" /dev/null < /dev/null | tr -d '\r'; }
      expect_eq "terminal: colour and escapes" "=== lion.uca ===
${esc}[1;31m***** Error:${esc}[0m \".ani\" dir1 setting of ^[[2j^Gx is not in ztd." \
        "$(on_terminal "$audit" escape.ztd)"
      expect_eq "terminal with NO_COLOR" '=== lion.uca ===
***** Error: ".ani" dir1 setting of ^[[2j^Gx is not in ztd.' \
        "$(on_terminal NO_COLOR=1 "$audit" escape.ztd)"
      expect_eq "terminal, long" "walk.ani:1: ${esc}[1;31merror:${esc}[0m \".ani\" dir1 setting of ^[[2j^Gx is not in ztd" \
        "$(on_terminal "$audit" --format long escape.ztd | head -1 | sed 's|^animals/lion/||')"
      expect_eq "terminal, --color never" '=== lion.uca ===
***** Error: ".ani" dir1 setting of ^[[2j^Gx is not in ztd.' \
        "$(on_terminal "$audit" --color never escape.ztd)"
      expect_eq "terminal, github" '::error file=animals/lion/walk.ani,line=1::".ani" dir1 setting of ^[[2j^Gx is not in ztd' \
        "$(on_terminal "$audit" --format github escape.ztd)"
      expect_eq "terminal: an error message" "ztd-audit: ^[[2Jx.uca is neither a file nor a member of escape.ztd" \
        "$(on_terminal "$audit" escape.ztd "$(printf '\x1b[2Jx.uca')" | tail -1)"
      run "$audit" escape.ztd
      expect_eq "pipe: bytes as they are" "=== lion.uca ===
***** Error: \".ani\" dir1 setting of ${esc}[2j$(printf '\x07')x is not in ztd." "$out"
      run "$audit" --color always escape.ztd
      expect_eq "pipe, --color always" "${esc}[1;31m***** Error:${esc}[0m" \
        "$(printf '%s\n' "$out" | sed -n 2p | cut -c1-23)"
    fi
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

# A case of which no check could run here (under wine, the cases that need a POSIX system) is
# skipped, not passed.
if [ "$failures" -ne 0 ]; then
  echo "0 passed, 1 failed"
  exit 1
elif [ "$checks" -eq 0 ]; then
  echo "0 passed, 0 failed, 1 skipped"
  exit 77
fi
echo "1 passed, 0 failed"
