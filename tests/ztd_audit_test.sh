#!/usr/bin/env bash
# End-to-end cases of ztd-audit that need the real tools, run against the built programs:
# archives made with the real zip, listings compared with the recipes, JSON read by jq, links,
# FIFOs, a full disk, a terminal, signals, and time and memory measured. The cases that are
# plain rows of arguments, files, output and exit code are in ztd_audit_e2e_test.cpp.
#   ztd_audit_test.sh CASE BIN_FOLDER SAMPLE_ARCHIVE EXAMPLES_FOLDER [TOOLS_FOLDER]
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
script=$(realpath -- "$0")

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
# The separator that the program joins a folder's path and a name with; jq_is's filters have it
# as $sep.
sep=/
[ -z "$wine_exe" ] || sep='\'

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

readonly listings=(media.lst txt.lst pal.lst dir1.lst pals.lst tintaudit.out)

# An archive with a finding of every kind but the backslash error (which takes the place of the
# unused palettes): general-info files with and without the internal name, a missing
# animation and sounds, a value cut at a blank, a path outside the animal's folder, a dir1
# setting and a palette name without palettes, an unused palette, wav and txt files, a
# duplicate, litter, an animation that no config names with its frame, and a member that no
# audit reads.
make_every_kind() { # archive
  make_archive "$1" \
    'lion.uca=cGeneralInfoFileName = animals/lion/info.txt\ncGeneralInfoFileName = animals/other/info.txt\n\n[AnimPath]\nm = animals/lion/m\n\n[m/Animations]\nwalk = walk\nidle = idle\n\n[Sounds]\nroar = roar\nhop = hop\npurr = a purr\nfar = animals/lynks/far.wav\n' \
    'animals/lion/m/walk/walk.ani=dir1 = lion\ndir2 = m\ndir1 = gone\n' \
    'animals/lion/m/walk/walk/n=\x15\x00\x00\x00animals/lion/lion.pal\x00\x15\x00\x00\x00animals/lion/glow.pal\x00' \
    'animals/lion/lion.pal=PAL' 'animals/lion/old.pal=PAL2' 'animals/lion/roar.wav=RIFF1' \
    'animals/lion/Extra_Growl.WAV=RIFF2' 'animals/lion/a.txt=same\n' 'animals/lion/b.txt=same\n' \
    'animals/lion/Thumbs.db=cache' 'animals/lion/m/swim/swim.ani=dir1 = lion\n' \
    'animals/lion/m/swim/swim/n=\x15\x00\x00\x00animals/lion/lion.pal\x00' \
    'animals/lion/readme.md=notes'
}

# under_64_mib KIB: a peak resident set under 64 MiB. A sanitized build holds freed memory in
# quarantine and shadow memory beside it, so its peaks say nothing of the program's.
under_64_mib() {
  [ -n "${ZTD_SANITIZED-}" ] || [ "$1" -lt $((64 * 1024)) ]
}

# The archives of the browser and SARIF tests, each audited in json and in FORMAT into FOLDER
# as NAME.json and NAME.FORMAT: the sample, an archive of every kind of finding, the same as a
# folder, the backslash error, and hostile names in an archive made from the wrong folder; and
# the golden files of FORMAT with their json.
audit_for_browser() { # FORMAT FOLDER
  local format=$1 folder=$2 name target
  mkdir -p "$folder"
  make_browser_archives
  for target in emberoo.ztd every.ztd every backslash.ztd hostile.ztd clean.ztd; do
    name=${target%.ztd}
    [ "$target" = every ] && name=every-folder
    "$audit" --format json "$target" > "$folder/$name.json" 2> /dev/null
    "$audit" --format "$format" -o "$folder/$name.$format" "$target" 2> /dev/null
  done
  # The golden files too, which the end-to-end table compares byte for byte.
  for name in emberoo every; do
    golden_file "$name.$format" > "$folder/golden-$name.$format"
    golden_file "$name.json" > "$folder/golden-$name.json"
  done
}

# golden_file NAME: the golden file NAME as the program writes it. A golden page holds a marker
# in its style element in place of the stylesheet that every page carries, report.css beside it.
golden_file() {
  local golden=$examples/../tests/golden
  case $1 in
    *.html)
      awk -v css="$golden/report.css" 'style && $0 == "/* report.css */" {
          while ((getline line < css) > 0) print line
          style = 0
          next
        }
        { print; style = $0 == "<style>" }' "$golden/$1"
      ;;
    *) cat -- "$golden/$1" ;;
  esac
}

# The archives of the browser tests, in the current folder: emberoo.ztd (the sample),
# every.ztd, the same as the folder every/, backslash.ztd, hostile.ztd and animal.ztd.
make_browser_archives() {
  cp -- "$sample" emberoo.ztd
  make_every_kind every.ztd
  rm -rf every && mkdir every && (cd every && unzip -q ../every.ztd)
  make_archive backslash.ztd 'lion.uca=[Sounds]\n' 'animals/lion/lion.pal=PAL' \
    'animals/lion/walk/n=\x00animals\\lion\\x.pal\x00'
  # make_archive cuts a name at its first =.
  rm -rf members && mkdir -p members/clean/animals/lion
  printf '[Sounds]\nroar = roar\nsame = b&c "d".txt\n' > members/clean/lion.uca
  printf 'x' > 'members/clean/animals/lion/<img src=x onerror=alert(1)>.wav'
  printf 'same' > 'members/clean/animals/lion/a&b "c".txt'
  rm -f hostile.ztd && (cd members && zip -q -X -r ../hostile.ztd clean) && rm -rf members
  # animal/ for animals/: a layout with no single repair, of which no cleaned copy is made.
  make_archive animal.ztd 'lion.uca=[Sounds]\nroar = roar\n' 'animal/lion/roar.wav=RIFF'
  # Nothing to tell: no finding, nothing unneeded, nothing for a cleaned copy to do.
  make_archive clean.ztd 'lion.uca=[Sounds]\nroar = animals/lion/roar.wav\n' 'animals/lion/roar.wav=RIFF'
}

# Whether the browser tests' npm modules (tests/browser/install.sh) and, for WHAT that needs
# it, Chromium are there. CI sets ZTD_BROWSER_TESTS=required: there a missing one fails the
# case; elsewhere it is skipped.
browser_tests=$(cd "$examples/../tests/browser" && pwd)
have_browser_tests() { # WHAT [chromium]
  local missing=
  [ -d "$browser_tests/node_modules/puppeteer-core" ] || missing="the npm modules (tests/browser/install.sh)"
  command -v node > /dev/null || missing="node"
  if [ "${2:-}" = chromium ] && [ -z "${ZTD_CHROMIUM:-}" ] &&
    ! command -v chromium > /dev/null && ! command -v chromium-browser > /dev/null; then
    missing="Chromium"
  fi
  [ -z "$missing" ] && return 0
  if [ "${ZTD_BROWSER_TESTS:-}" = required ]; then
    expect_eq "$1: what it needs is installed" "installed" "no $missing"
  else
    echo "$1: skipped, no $missing"
  fi
  return 1
}

# node_test WHAT FILE VARIABLE=VALUE...: node's test runner on one of the browser tests.
node_test() {
  local what=$1 file=$2
  shift 2
  env "$@" node --test "$browser_tests/$file" > node.txt 2>&1
  local result=$?
  cat node.txt
  expect_eq "$what: node's test runner" 0 "$result"
  expect_eq "$what: nothing skipped" "" "$(grep -E '^(ℹ|#) skipped [1-9]' node.txt)"
}

# beyond_notes ARCHIVE FILE: the lines of standard error beyond the report's notes and hints, the
# members that they name and the archive's verdict.
beyond_notes() {
  grep -v -e '^ztd-audit: note: ' -e '^ztd-audit: hint: ' -e '^  ' -e "^ztd-audit: $1: " "$2"
}

# jq_is WHAT FILTER FILE: the filter gives true on the JSON document.
jq_is() {
  expect_eq "$1" true "$(jq -c --arg sep "$sep" "$2" "$3" 2>&1)"
}

case $case_name in
  sample)
    run "$audit" "$sample"
    expect_eq "report" "$(cat "$examples/emberoo.expected")" "$out"
    expect_eq "stderr" "ztd-audit: note: 4 unneeded members, 109 bytes of 2.6 KiB (4%); --format long lists them
ztd-audit: hint: animals/emberoo/m/idle/idle.ani:3: the dir1 setting names emberro, which the archive lacks, but animals/emberoo/ holds palettes: did you mean emberoo?
ztd-audit: $sample: 2 errors, 1 warning, 5 efficiency messages; 4 members (109 bytes) can go: ztd-audit --prune ${sample%.ztd}-clean.ztd $sample" "$err"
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

  configs)
    make_archive lion.ztd 'animals/lion/roar.wav=x' 'animals/lion/purr.wav=x' \
      'lion.uca=[Sounds]\nroar = roar\n' 'sub/Lion.AI=[Sounds]\npurr = purr\n'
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
      expect_eq "unreadable config" "ztd-audit: locked.uca: cannot be read: Permission denied
ztd-audit: lion.ztd: 1 efficiency message; 1 member (1 byte) can go: ztd-audit --prune lion-clean.ztd lion.ztd" \
        "$(grep -v '^ztd-audit: note: ' err.txt)"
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

  failures)
    # A FIFO as the archive, standard output on a full disk and a reader that stops early.
    if on_linux; then
      mkfifo pipe.ztd
      run "$audit" pipe.ztd
      expect_eq "a FIFO as the archive: no wait, exit code" 65 "$code"
      expect_eq "a FIFO as the archive: message" "ztd-audit: pipe.ztd: neither a file nor a folder" "$err"
      "$audit" "$sample" > /dev/full 2> err.txt
      expect_eq "full disk" 74 "$?"
      expect_eq "full disk message" "ztd-audit: Standard output could not be written." "$(cat err.txt)"
      # A reader that stops early ends the run quietly: no message beyond the report's note.
      "$audit" "$sample" 2> err.txt | head -1 > /dev/null
      expect_eq "closed pipe: no message" "" "$(beyond_notes "$sample" err.txt)"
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

  prune)
    # The cleaned copy of archives that the real zip writes (deflated, stored, streamed with
    # data descriptors, ZIP64) passes unzip -t, holds what it should, and audited again has no
    # efficiency message that a prune acts on; an interrupted or failed write leaves nothing.
    make_archive lynx.ztd 'lynx.uca=[AnimPath]\nm = animals/lynx/m\n[m/Animations]\nwalk = walk\n[Sounds]\nhiss = hiss\n' \
      'animals/lynx/hiss.wav=RIFF hiss' 'animals/lynx/purr.wav=RIFF purr' \
      'animals/lynx/m/walk/walk.ani=dir1 = lynx\n' 'animals/lynx/lynx.pal=PAL' \
      'animals/lynx/m/walk/walk/n=\x15\x00\x00\x00animals/lynx/lynx.pal\x00' \
      'animals/lynx/Thumbs.db=cache' 'animals/lynx/lynx_source.psd=8BPS'
    kept_members="lynx.uca
animals/lynx/hiss.wav
animals/lynx/m/walk/walk.ani
animals/lynx/lynx.pal
animals/lynx/m/walk/walk/n"
    mkdir forms && (cd forms && unzip -q ../lynx.ztd)
    members=$(unzip -Z1 lynx.ztd | tr '\n' ' ')
    (cd forms && zip -q -X -0 ../stored.ztd $members && zip -q -X -fz ../zip64.ztd $members &&
      zip -q -X - $members > ../streamed.ztd)
    for z in lynx.ztd stored.ztd zip64.ztd streamed.ztd; do
      rm -f clean.ztd
      run "$audit" --prune clean.ztd "$z"
      expect_eq "$z: exit code" 0 "$code"
      unzip -tq clean.ztd > /dev/null 2>&1
      expect_eq "$z: unzip -t on the copy" 0 "$?"
      expect_eq "$z: the copy's members" "$kept_members" "$(unzip -Z1 clean.ztd)"
      run "$audit" --format long clean.ztd
      expect_eq "$z: the copy audited again" "totals: 0 errors, 0 warnings, 0 efficiency messages, 0 notes; 0 unneeded members, 0 bytes of $(stat -c %s clean.ztd) bytes (0%)" "$out"
    done
    # Members copied as they are stored: each kept member's bytes, compressed, are the input's.
    for m in hiss.wav lynx.pal; do
      expect_eq "streamed.ztd: animals/lynx/$m copied as stored" \
        "$(unzip -lv streamed.ztd "animals/lynx/$m" | awk 'NR == 4 { print $3, $7 }')" \
        "$(unzip -lv clean.ztd "animals/lynx/$m" | awk 'NR == 4 { print $3, $7 }')"
    done
    if on_linux; then
      # OUT a link to the input: the same file, refused; the input unchanged.
      ln lynx.ztd linked.ztd
      before=$(md5sum < lynx.ztd)
      run "$audit" --prune linked.ztd lynx.ztd
      expect_eq "OUT a hard link of the input: exit code" 64 "$code"
      expect_eq "OUT a hard link of the input: unchanged" "$before" "$(md5sum < lynx.ztd)"
      # A signal, a full disk or an unwritable folder while the copy is written: no OUT, no
      # temporary.
      # A sanitized build's runtime makes writes of its own, which the injection would hit.
      if command -v strace > /dev/null && [ -z "${ZTD_SANITIZED-}" ]; then
        mkdir stopped
        # The copy's first write is the run's first: the report is written at its end.
        ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e trace=write \
          -e inject=write:signal=SIGINT:when=1 "$audit" --prune stopped/clean.ztd lynx.ztd > /dev/null 2>&1
        expect_eq "SIGINT while the copy is written: ended by the signal" 130 "$?"
        expect_eq "SIGINT while the copy is written: nothing left" "" "$(ls -A stopped)"
        mkdir full
        ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e trace=write \
          -e inject=write:error=ENOSPC:when=1 "$audit" --prune full/clean.ztd lynx.ztd > /dev/null 2> err.txt
        expect_eq "a full disk while the copy is written: exit code" 73 "$?"
        expect_eq "a full disk while the copy is written: message" \
          "ztd-audit: cannot write full/clean.ztd: No space left on device" "$(tail -1 err.txt)"
        expect_eq "a full disk while the copy is written: nothing left" "" "$(ls -A full)"
      else
        echo "strace is not installed, or the build is sanitized: the copy is not interrupted"
      fi
      mkdir locked && chmod 555 locked
      as_other=() program=$audit
      if [ "$(id -u)" -eq 0 ]; then
        cp "$audit" ztd-audit-copy && chmod 755 ztd-audit-copy && chmod 644 lynx.ztd
        chmod 711 "$scratch"
        as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups) program=./ztd-audit-copy
      fi
      run "${as_other[@]}" "$program" --prune locked/clean.ztd lynx.ztd
      expect_eq "an unwritable folder: exit code" 73 "$code"
      expect_eq "an unwritable folder: nothing left" "" "$(ls -A locked)"
    fi
    ;;

  archive_forms)
    # ZIP64 as zip writes it (in the local headers and the end records too) and data
    # descriptors: the same report as the plain archive.
    make_archive plain.ztd 'animals/lion/roar.wav=x' 'animals/lion/walk/walk.ani=dir1 = lion\n' \
      'lion.uca=[Sounds]\nroar = roar\npurr = purr\n'
    expected_report="=== lion.uca ===
*** Warning: animals/lion/purr.wav is not in ztd.
***** Error: \".ani\" dir1 setting of lion is not in ztd."
    mkdir forms && (cd forms && unzip -q ../plain.ztd)
    (cd forms && zip -q -X -fz ../zip64.ztd animals/lion/roar.wav animals/lion/walk/walk.ani lion.uca)
    (cd forms && for m in animals/lion/roar.wav animals/lion/walk/walk.ani lion.uca; do
      cat "$m" | zip -q -X - - > "../piped-$(basename "$m").zip"; done)
    run "$audit" zip64.ztd
    expect_eq "zip64.ztd" "$expected_report" "$out"
    expect_eq "zip64.ztd exit code" 0 "$code"
    # Data descriptors: zip writing to a pipe names its member "-".
    run "$audit" piped-lion.uca.zip -
    expect_eq "data descriptors" "=== - ===
*** Warning: animals/-/roar.wav is not in ztd.
*** Warning: animals/-/purr.wav is not in ztd." "$out"
    expect_eq "data descriptors exit code" 0 "$code"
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
    # A member that zip really encrypted ends the run with 65 and one line, no report.
    mkdir enc && (cd enc && printf 'dir1 = x\n' > walk.ani && zip -q -X -P secret ../encrypted.ztd walk.ani)
    run "$audit" encrypted.ztd x.uca
    expect_eq "encrypted.ztd exit code" 65 "$code"
    expect_eq "encrypted.ztd output" "" "$out"
    expect_eq "encrypted.ztd message" "ztd-audit: encrypted.ztd: walk.ani: encrypted, cannot be read" "$err"
    ;;

  bombs)
    # Hostile archives from the generator: each ends in seconds, in bounded memory.
    if on_linux; then
      for kind in uca ani ani-zeros zeros overlap configs-small dir1-values; do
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
      under_64_mib "$rss_kib" || expect_eq "a 1 GiB member of zeros: peak RSS under 64 MiB" "<65536" "$rss_kib"
      measure ani.ztd
      expect_eq "a 3 GiB animation: exit code" 0 "$code"
      under_64_mib "$rss_kib" || expect_eq "a 3 GiB animation: peak RSS under 64 MiB" "<65536" "$rss_kib"
      # 1,000 entries over that member's one local header: refused at once, not inflated 1,000 times.
      measure overlap.ztd
      expect_eq "1,000 entries over one 1 GiB member: exit code" 65 "$code"
      [[ $err == "ztd-audit: overlap.ztd: animals/lion/m/walk/walk/N: overlapping data (it shares its local header at offset "*" with animals/lion/m/walk/walk/N1)" ]] ||
        expect_eq "1,000 entries over one member: message" "..." "$err"
      awk -v s="$seconds" 'BEGIN { exit !(s < 1) }' || expect_eq "1,000 entries over one member: under a second" "<1" "$seconds"
      # A million findings of 20 configs: each config's are written when its audit ends, and
      # only its counts are kept after it. (SARIF goes the same way, but its million results,
      # each made whole by the JSON library, took 10 s against JSON's 1.6 s, and 240 s against
      # 15 s under the sanitizers, so it is left out here.)
      for format in report html json; do
        read -r seconds rss_kib code < <("$tools/time_command" out.txt "$audit" --format $format configs-small.ztd 2> err.txt)
        expect_eq "a million findings in $format: exit code" 0 "$code"
        under_64_mib "$rss_kib" || expect_eq "a million findings in $format: peak RSS under 64 MiB" "<65536" "$rss_kib"
        echo "a million findings in $format: $seconds s, peak RSS $rss_kib KiB, $(wc -c < out.txt) bytes"
      done
      # 16,000 dir1 values of 64 KiB in 1.2 MB: each format's findings refer to the values
      # where the run holds them, so that no format holds more than the report does. Under the
      # sanitizers, 1 GiB scanned five times would take minutes and their memory would blur the
      # bound, so the sanitized suite leaves it out.
      [ -n "${ZTD_SANITIZED-}" ] || {
      read -r seconds report_kib code < <("$tools/time_command" /dev/null "$audit" dir1-values.ztd 2> err.txt)
      expect_eq "16,000 long dir1 values in report: exit code" 0 "$code"
      # The lines are held once: under 1 GiB, where holding them twice took 2 GiB.
      [ "$report_kib" -lt $((1024 * 1024)) ] ||
        expect_eq "16,000 long dir1 values in report: peak RSS under 1 GiB" "<1048576" "$report_kib"
      for format in long json sarif html; do
        read -r seconds rss_kib code < <("$tools/time_command" /dev/null "$audit" --format $format dir1-values.ztd 2> err.txt)
        expect_eq "16,000 long dir1 values in $format: exit code" 0 "$code"
        [ "$rss_kib" -le $((report_kib + 65536)) ] ||
          expect_eq "16,000 long dir1 values in $format: peak RSS within 64 MiB of the report's" "<=$((report_kib + 65536))" "$rss_kib"
        echo "16,000 long dir1 values in $format: $seconds s, peak RSS $rss_kib KiB (report $report_kib KiB)"
      done
      }
      expect_eq "a million findings: the last config's totals" '{"errors":0,"warnings":0,"efficiency":50000,"notes":0,"unneeded_members":50000,"unneeded_bytes":50000}' \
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
      expect_eq "zip -$level: messages" "" "$(printf '%s\n' "$err" | beyond_notes level$level.ztd -)"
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
    # The sanitizers' runtime needs file handles of its own for its checks (a pipe that tells
    # whether memory can be read), so a sanitized build is not run short of them.
    if on_linux && [ -z "${ZTD_SANITIZED-}" ]; then
      # Too few file handles for 32 threads: fewer threads read the members, with the same report.
      (ulimit -n 6 && "$audit" -j 32 big.ztd > few.txt 2> few-err.txt)
      expect_eq "-j 32 with 6 file handles: exit code" 0 "$?"
      expect_eq "-j 32 with 6 file handles: no message" "" "$(beyond_notes big.ztd few-err.txt)"
      cmp -s one.txt few.txt || expect_eq "-j 32 with 6 file handles" "$(cat one.txt)" "$(cat few.txt)"
    fi
    ;;

  windows_names)
    # Names the Windows way: a drive letter and backslashes, spaces and a non-ASCII character
    # in the archive's name, a member and the -k folder.
    make_archive "zoo é.ztd" 'animals/lion/roar.wav=x' 'animals/lion/walk/walk.ani=dir1 = lion\n' \
      'cfg é/lion.uca=[Sounds]\nroar = roar\n'
    expected_report="=== cfg é/lion.uca ===
***** Error: \".ani\" dir1 setting of lion is not in ztd."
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

  suppressions)
    # Ignore rules and a baseline set findings aside: the exit code leaves them out, standard
    # error counts them, the machine formats carry why, and the default report is unchanged.
    make_every_kind every.ztd
    rm -rf every && mkdir every && (cd every && unzip -q ../every.ztd)
    "$audit" every.ztd > plain.txt 2> /dev/null
    "$audit" every > plain-folder.txt 2> /dev/null
    # Every warning and error of the archive, the cut value's hint, and a rule that is stale.
    printf '%s\n' '# what this mod leaves out on purpose' '' \
      'missing_general_info lion.uca  # the info file comes with the next version' \
      'missing_file lion.uca' 'dir1_missing animals/lion/m/walk/*.ani # gone on purpose' \
      'palette_missing animals/lion/m/walk/walk/n' 'unused_file animals/lion/spare*.wav # stale' \
      'hint/value_cut lion.uca' > rules.txt
    cp rules.txt every/.ztd-audit-ignore

    run "$audit" --fail-on warning every
    expect_eq "a folder's own rules: every warning set aside" 0 "$code"
    expect_eq "a folder's own rules: the report is unchanged" "$(cat plain-folder.txt)" "$out"
    expect_eq "a folder's own rules: the stale rule, and the count, on standard error" \
      "ztd-audit: every$sep.ztd-audit-ignore:7: the rule matched nothing
ztd-audit: 7 findings suppressed by every$sep.ztd-audit-ignore" \
      "$(grep -e 'matched nothing' -e suppressed err.txt)"
    expect_eq "a folder's own rules: the file is the tool's, not a member" "" \
      "$(grep -e skipped -e 'ztd-audit-ignore is' err.txt)"
    "$audit" --format json every > folder.json 2> /dev/null
    jq_is "a folder's own rules: in JSON" '([.members[].name] | index(".ztd-audit-ignore")) ==
      null and .totals.suppressed == 7 and .totals.baseline == 0 and
      ([.configs[0].findings[] | select(.kind == "missing_general_info") | .suppression] | unique)
      == [{"kind": "ignore", "justification": "the info file comes with the next version",
      "rule": ("every" + $sep + ".ztd-audit-ignore:3")}] and ([.configs[0].findings[] |
      select(.kind == "missing_file") | .suppression.justification] | unique) ==
      ["by every" + $sep + ".ztd-audit-ignore:4"]
      and ([.configs[0].findings[], .findings[] | select(.severity == "efficiency") |
      .suppression] | unique) == [null] and .hints[0].suppression.kind == "ignore" and
      .stale_rules == [{"file": ("every" + $sep + ".ztd-audit-ignore"), "line": 7, "rule":
      "unused_file animals/lion/spare*.wav"}]' folder.json

    # An archive's own file is a member like any other, judged as one.
    cp every.ztd own.ztd && (cd every && zip -q -X ../own.ztd .ztd-audit-ignore)
    run "$audit" --fail-on warning --format long own.ztd
    expect_eq "an archive's own rules: every warning set aside" 0 "$code"
    expect_eq "an archive's own rules: long lists them with why" \
      'lion.uca:13: warning: animals/lion/hop.wav is not in ztd (suppressed: by .ztd-audit-ignore:4)
animals/lion/m/walk/walk.ani:3: error: ".ani" dir1 setting of gone is not in ztd (suppressed: gone on purpose)' \
      "$(grep -e walk.ani: -e hop.wav <<< "$out")"
    expect_eq "an archive's own rules: the file is judged as a member" 1 \
      "$(grep -c '^[.]ztd-audit-ignore:1: ' <<< "$out")"
    expect_eq "an archive's own rules: the totals" "; of them 7 suppressed, 0 in the baseline" \
      "$(grep -o '; of them.*' <<< "$out")"

    # --ignore FILE stands in for the operand's own, and the default report stays as it was.
    printf 'missing_file lion.uca # one kind only\n' > one.txt
    run "$audit" --ignore one.txt --fail-on warning every
    expect_eq "--ignore: the folder's own file is not read" 1 "$code"
    expect_eq "--ignore: what it set aside" "ztd-audit: 3 findings suppressed by one.txt" \
      "$(grep suppressed err.txt)"
    run "$audit" --ignore rules.txt every.ztd
    cmp -s plain.txt out.txt
    expect_eq "--ignore: the default report is byte for byte the same" 0 $?
    "$audit" --ignore rules.txt --format sarif every.ztd > every.sarif 2> /dev/null
    jq_is "--ignore: SARIF carries the reasons" '[.runs[0].results[] | select(.suppressions !=
      [])] as $s | ($s | length) == 8 and ([$s[].suppressions[].kind] | unique) == ["external"] and
      ([$s[] | select(.ruleId == "dir1_missing") | .suppressions[0].justification] ==
      ["gone on purpose"]) and ([.runs[0].results[] | select(.suppressions == []) | .level] |
      unique) == ["note"]' every.sarif
    run "$audit" --ignore rules.txt --format github every.ztd
    expect_eq "--ignore: GitHub annotates none of what is set aside" "" \
      "$(grep -e '^::error' -e '^::warning' -e 'title=hint' <<< "$out")"
    "$audit" --ignore rules.txt --format codequality every.ztd > every.cq 2> /dev/null
    "$audit" --format codequality every.ztd > plain.cq 2> /dev/null
    expect_eq "--ignore: the code quality report leaves out what is set aside, the others'
      fingerprints as they were" true "$(jq -c --slurpfile plain plain.cq '([.[].severity] |
      unique) == ["info", "minor"] and ([.[].check_name] | index("hint/value_cut")) == null and
      (. - $plain[0]) == [] and ($plain[0] | length) - length == 8' every.cq 2>&1)"

    # A line that is no rule ends the run, named by its file and line.
    printf 'missing_file lion.uca\nunused_fil *.wav\n' > bad.txt
    run "$audit" --ignore bad.txt every.ztd
    expect_eq "a bad rule: the code" 65 "$code"
    expect_eq "a bad rule: FILE:LINE" "ztd-audit: bad.txt:2: unknown kind unused_fil (a finding's kind, hint/NAME or *; see ztd-audit --explain)" "$err"
    expect_eq "a bad rule: no output" "" "$out"
    cp bad.txt every/.ztd-audit-ignore
    run "$audit" every
    expect_eq "a bad rule in a folder's own file" \
      "65 ztd-audit: every$sep.ztd-audit-ignore:2: unknown kind unused_fil (a finding's kind, hint/NAME or *; see ztd-audit --explain)" \
      "$code $err"
    cp every.ztd bad-own.ztd && (cd every && zip -q -X ../bad-own.ztd .ztd-audit-ignore)
    run "$audit" bad-own.ztd
    expect_eq "a bad rule in an archive's own member, named with its archive" \
      "65 ztd-audit: bad-own.ztd: .ztd-audit-ignore:2: unknown kind unused_fil (a finding's kind, hint/NAME or *; see ztd-audit --explain)" \
      "$code $err"

    # A baseline sets aside what an earlier run found, wherever its line went; a new finding
    # beside them still fails the run.
    "$audit" --format json every.ztd > base.json 2> /dev/null
    run "$audit" --baseline base.json --fail-on warning every.ztd
    expect_eq "a baseline of the same archive: nothing new" 0 "$code"
    expect_eq "a baseline of the same archive: the count" \
      "ztd-audit: 16 findings already in the baseline" "$(grep baseline err.txt)"
    cmp -s plain.txt out.txt
    expect_eq "a baseline: the default report is byte for byte the same" 0 $?
    # The members in the same order, so that a duplicate's earlier copy stays the same.
    rm -rf members && mkdir members && (cd members && unzip -q ../every.ztd &&
      { printf '\n\n'; cat lion.uca; printf 'new = new\n'; } > uca && mv uca lion.uca &&
      zip -q -X ../edited.ztd -- $(unzip -Z1 ../every.ztd)) && rm -rf members
    run "$audit" --baseline base.json --fail-on warning --format json edited.ztd
    expect_eq "a baseline and a new finding: the run fails" 1 "$code"
    printf '%s\n' "$out" > edited.json
    jq_is "a baseline and a new finding: only the new one stands" '[.configs[0].findings[],
      .findings[] | select(.suppression == null) | .path] == ["animals/lion/new.wav"] and
      .totals.baseline == 16 and .totals.suppressed == 0 and ([.configs[0].findings[] |
      select(.path == "animals/lion/hop.wav") | [.line, .suppression]] == [[15, {"kind":
      "baseline", "justification": "in the baseline", "rule": null}]])' edited.json
    run "$audit" --baseline base.json --format long edited.ztd
    expect_eq "a baseline: long says which are in it" \
      "lion.uca:15: warning: animals/lion/hop.wav is not in ztd (in the baseline)
lion.uca:18: warning: animals/lion/new.wav is not in ztd" "$(grep -e hop.wav -e new.wav <<< "$out")"
    # The document of several archives: each archive's findings, the notes of the members that
    # they share included, are in it.
    cp every.ztd other.ztd
    "$audit" --format json every.ztd other.ztd > both.json 2> /dev/null
    run "$audit" --baseline both.json --fail-on efficiency every.ztd other.ztd
    expect_eq "a baseline of several archives: nothing new in either" 0 "$code"
    expect_eq "a baseline of several archives: each archive's count" \
      "ztd-audit: 29 findings already in the baseline
ztd-audit: 29 findings already in the baseline" "$(grep baseline err.txt)"
    run "$audit" --baseline plain.txt every.ztd
    expect_eq "a baseline that is no JSON document of a run" \
      "65 ztd-audit: --baseline: plain.txt is no JSON document of ztd-audit --format json" \
      "$code $err"
    ;;

  json_fields)
    # The JSON document of an archive of every kind of finding, read by a real parser, field by
    # field.
    make_every_kind every.ztd
    "$audit" --format json every.ztd > every.json 2> /dev/null
    jq_is "archive and config" '.archive == "every.ztd" and (.configs | length) == 1 and
      .configs[0].config == "lion.uca" and .configs[0].member == "lion.uca" and
      .configs[0].internal_name == "lion"' every.json
    jq_is "a missing sound at its config line" '[.configs[0].findings[] | select(.path ==
      "animals/lion/hop.wav")] == [{"severity": "warning", "kind": "missing_file",
      "path": "animals/lion/hop.wav", "member": "lion.uca", "file": "lion.uca", "line": 13,
      "size": null, "stored_size": null, "related": null, "keep": null, "needed_by": null,
      "message": "animals/lion/hop.wav is not in ztd",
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
    jq_is "a finding about a member gives its sizes as the archive's directory does" "
      [.configs[0].findings[] | select(.kind == \"unused_file\") | [.size, .stored_size]] ==
      [$(unzip -v every.ztd | awk '/Extra_Growl|a[.]txt|b[.]txt/ { printf "%s[%s, %s]",
      (n++ ? ", " : ""), $1, $3 }')]" every.json
    jq_is "totals match the findings" '.configs[0] as $c | $c.totals == {"errors": 2,
      "warnings": 5, "efficiency": 5, "notes": 1, "unneeded_members": 4,
      "unneeded_bytes": ([$c.findings[] | select(.kind == "unused_file" or .kind ==
      "unused_palette") | .stored_size] | add)} and ([$c.findings[] | select(.severity ==
      "warning")] | length) == $c.totals.warnings' every.json
    jq_is "the archive's own findings: litter, an animation that no config names, a member
      that no audit reads" '[.findings[] | [.severity, .kind, .member]] == [["efficiency",
      "litter", "animals/lion/Thumbs.db"], ["note", "unreferenced_animation",
      "animals/lion/m/swim/swim.ani"], ["note", "unread", "animals/lion/readme.md"]]' every.json
    jq_is "every member has a state, and the unneeded ones are the run's totals" '
      (.members | length) == 13 and ([.members[] | select(.state == "unneeded")] as $u |
      ($u | length) == .totals.unneeded_members and ([$u[].stored_size] | add) ==
      .totals.unneeded_bytes) and ([.members[] | select(.state == "unread") | .name] ==
      ["animals/lion/readme.md"])' every.json
    jq_is "the run's totals count the configs' findings and the archive's" '.totals as $t |
      [$t.errors, $t.warnings, $t.efficiency, $t.notes] == [2, 5, 6, 3] and $t.archive_bytes ==
      '"$(stat -c %s every.ztd)" every.json
    jq_is "the cut value as a hint" '.hints == [{"severity": "note", "kind": "value_cut",
      "member": "lion.uca", "file": "lion.uca", "line": 14, "message":
      "only \"a\" of the value \"a purr\" is read: a value ends at its first blank"}]' every.json
    ;;

  codequality)
    # GitLab's code quality report, read by jq: of the sample, the archive of every kind of
    # finding, the same as a folder, and several of them in one run. Each is one array with an
    # issue per finding and per hint of the JSON document of the same run, each issue at a file
    # of the folder that the run started in.
    cp -- "$sample" emberoo.ztd
    make_every_kind every.ztd
    cp every.ztd copy.ztd
    rm -rf every && mkdir every && (cd every && unzip -q ../every.ztd)
    # check_issues WHAT ARCHIVE...: the issues of a run on the archives, against its JSON.
    check_issues() {
      local what=$1 check path missing= unknown=
      shift
      "$audit" --format codequality "$@" > issues.json 2> /dev/null
      expect_eq "$what: exit code" 0 "$?"
      "$audit" --format json "$@" > document.json 2> /dev/null
      jq_is "$what: an array of issues of five fields, each of its type" 'type == "array" and
        length > 0 and all(.[]; keys == ["check_name", "description", "fingerprint", "location",
        "severity"] and (.description | type) == "string" and .description != "" and
        (.check_name | type) == "string" and (.fingerprint | type) == "string" and
        (.severity | IN("info", "minor", "major", "critical")) and (.location | keys) ==
        ["lines", "path"] and (.location.path | type) == "string" and
        (.location.lines | keys) == ["begin"] and (.location.lines.begin | type) == "number" and
        .location.lines.begin >= 1)' issues.json
      jq_is "$what: fingerprints unique" '[.[].fingerprint] | length == (unique | length)' \
        issues.json
      expect_eq "$what: one issue per finding and hint, of its kind and severity" true \
        "$(jq --slurpfile doc document.json '. as $issues | {"note": "info", "efficiency": "minor",
        "warning": "major", "error": "critical"} as $severity | [($doc[0].archives // $doc)[] |
        ((.configs[].findings[], .findings[]) | [.kind, $severity[.severity]]),
        (.hints[] | ["hint/" + .kind, "info"])] | sort == ([$issues[] | [.check_name, .severity]] |
        sort)' issues.json 2>&1)"
      while IFS= read -r check; do
        "$audit" --explain "$check" > /dev/null 2>&1 || unknown+="$check "
      done < <(jq -r '.[].check_name' issues.json | sort -u)
      expect_eq "$what: every check a kind that --explain knows" "" "$unknown"
      while IFS= read -r path; do
        [ -f "$path" ] || missing+="$path "
      done < <(jq -r '.[].location.path' issues.json | sort -u)
      expect_eq "$what: every path a file here" "" "$missing"
    }
    check_issues "the sample" emberoo.ztd
    check_issues "every kind" every.ztd
    check_issues "every kind, a folder" every
    check_issues "several archives, two of the same members, and their folder" \
      emberoo.ztd every.ztd copy.ztd every
    "$audit" --format codequality every.ztd > every.json 2> /dev/null
    jq_is "an archive's member on the archive, named with its line in the description" '
      [.[] | select(.description | endswith("hop.wav is not in ztd")) | del(.fingerprint)] ==
      [{"description": "lion.uca:13: animals/lion/hop.wav is not in ztd", "check_name":
      "missing_file", "severity": "major", "location": {"path": "every.ztd", "lines":
      {"begin": 1}}}]' every.json
    "$audit" --format codequality every > folder.json 2> /dev/null
    jq_is "a folder's file at its path and line" '[.[] | select(.description | endswith(
      "hop.wav is not in ztd")) | .location] == [{"path": "every/lion.uca", "lines":
      {"begin": 13}}]' folder.json
    "$audit" --format codequality emberoo.ztd > emberoo.json 2> /dev/null
    "$audit" --format codequality emberoo.ztd every.ztd > both.json 2> /dev/null
    expect_eq "several: one array of each archive's issues in turn" true \
      "$(jq --slurpfile emberoo emberoo.json --slurpfile every every.json 'map(del(.fingerprint))
      == ($emberoo[0] + $every[0] | map(del(.fingerprint)))' both.json 2>&1)"
    make_archive clean.ztd 'lion.uca=[Sounds]\nroar = animals/lion/roar.wav\n' \
      'animals/lion/roar.wav=RIFF'
    run "$audit" --format codequality clean.ztd
    expect_eq "nothing to tell: an empty array" "0 []" "$code $(cat out.txt)"
    ;;

  several_archives)
    # Several archives in one run, made with the real zip: one JSON document whose archives are
    # each the document of a run on that archive alone, one SARIF run each, and the members that
    # two of them hold noted in each.
    make_every_kind every.ztd
    make_archive lynx.ztd 'lynx.uca=[Sounds]\nhiss = hiss\n' 'animals/lynx/hiss.wav=x'
    make_archive other.ztd 'lynx.uca=[Sounds]\n' 'animals/lion/Roar.wav=RIFF1'
    for format in json sarif; do
      "$audit" --format $format every.ztd > every.$format 2> /dev/null
      "$audit" --format $format lynx.ztd > lynx.$format 2> /dev/null
      "$audit" --format $format every.ztd lynx.ztd > both.$format 2> /dev/null
      expect_eq "$format: the code of a run with findings and no --fail-on" 0 "$?"
    done
    "$audit" --format html every.ztd lynx.ztd > both.html 2> html-err.txt
    code=$?
    expect_eq "html: one page, one part per archive, each headed by its archive" \
      "0 1 2 every.ztd lynx.ztd" "$code $(grep -c '^<html' both.html) $(grep -c \
      '^<article class="run">' both.html) $(sed -n 's|^<h1>\(.*\)</h1>$|\1|p' both.html |
      tr '\n' ' ' | sed 's/ $//')$(cat html-err.txt)"
    jq_is "one archive: the document as it was" 'has("archives") | not' lynx.json
    expect_eq "several: the tool and the schema, then each archive's document as its own run" \
      true "$(jq --slurpfile every every.json --slurpfile lynx lynx.json '.tool.name ==
      "ztd-audit" and .schema == 2 and (keys == ["archives", "schema", "tool"]) and .archives ==
      [$every[0], $lynx[0]]' both.json 2>&1)"
    expect_eq "several: one SARIF run each, as each archive's own run" true \
      "$(jq --slurpfile every every.sarif --slurpfile lynx lynx.sarif '.runs ==
      [$every[0].runs[0], $lynx[0].runs[0]]' both.sarif 2>&1)"
    # An archive that cannot be read before its report begins takes nothing from the others'
    # output: the -o file is written whole, and the code is the graver one.
    printf 'PK\003\004 cut short' > cut.ztd
    run "$audit" --format json -o kept.json every.ztd missing.ztd lynx.ztd cut.ztd
    expect_eq "-o with archives that cannot be read: code" 65 "$code"
    expect_eq "-o with archives that cannot be read: messages" "ztd-audit: missing.ztd: no such archive
ztd-audit: cut.ztd: truncated (it starts like a zip but has no end-of-central-directory record)" "$err"
    expect_eq "-o with archives that cannot be read: the document of the others" \
      "$(jq -c . both.json)" "$(jq -c . kept.json 2>&1)"
    "$audit" --format sarif lynx.ztd other.ztd > shared.sarif 2> /dev/null
    jq_is "a shared member: a SARIF result of its rule, on its archive, at the member" '[.runs[] |
      .tool.driver.rules as $rules | .results[] | select(.ruleId == "archive_conflict") |
      [$rules[.ruleIndex].id, .level, .locations[0].physicalLocation.artifactLocation.uri,
      .locations[0].logicalLocations[0].name, .message.text]] == [["archive_conflict", "note", "lynx.ztd", "lynx.uca", "lynx.uca is also in other.ztd, with other bytes (CRC-32 or size); the game loads only one of them"],
      ["archive_conflict", "note", "other.ztd", "lynx.uca", "lynx.uca is also in lynx.ztd, with other bytes (CRC-32 or size); the game loads only one of them"]]' shared.sarif
    "$audit" --format json every.ztd other.ztd > shared.json 2> /dev/null
    jq_is "a shared member in JSON, in any case, with the same bytes" '[.archives[] |
      [.archive, (.findings[] | select(.kind == "archive_conflict") | [.member, .message])]] ==
      [["every.ztd", ["animals/lion/roar.wav", "animals/lion/roar.wav is also in other.ztd (as animals/lion/Roar.wav), with the same bytes (CRC-32 and size); the game loads only one of them"]],
      ["other.ztd", ["animals/lion/Roar.wav", "animals/lion/Roar.wav is also in every.ztd (as animals/lion/roar.wav), with the same bytes (CRC-32 and size); the game loads only one of them"]]]' \
      shared.json
    # A folder of many archives of different sizes, read several at a time: one large enough
    # to be read alone on every thread, one cut short and one whose data is damaged halfway
    # through its members. Every thread count gives the same output, and each archive's
    # messages come in its place.
    mkdir many
    for i in $(seq -w 1 18); do
      size=--small
      [ $((10#$i % 3)) = 0 ] && size=--medium
      "$tools/make_archive" realistic "many/a$i.ztd" $size --seed "$i" --animal "a$i" || exit 1
    done
    printf 'PK\003\004 cut short' > many/a05.ztd
    # A byte in the middle of the deflated data, so that the pass fails at a member inside.
    at=$(($(wc -c < many/a09.ztd) / 2))
    printf '\377\377\377\377' | dd of=many/a09.ztd bs=1 seek="$at" conv=notrunc status=none
    mkdir -p big/animals/a13 && printf '[Sounds]\n' > big/a13.uca
    head -c $((17 << 20)) /dev/zero > big/animals/a13/zeros.wav
    rm -f many/a13.ztd && (cd big && zip -q -X -r ../many/a13.ztd .) && rm -rf big
    for jobs in 1 8; do
      "$audit" -j $jobs many > many-$jobs.out 2> many-$jobs.err
      echo "code $?" >> many-$jobs.err
    done
    expect_eq "many archives: the same output on 1 and 8 threads" "$(cat many-1.out many-1.err)" \
      "$(cat many-8.out many-8.err)"
    expect_eq "many archives: the graver code" "code 65" "$(tail -n 1 many-8.err)"
    expect_eq "many archives: each archive's messages in its place" \
      "$(seq -w 1 18 | sed 's|^|many/a|; s|$|.ztd|')" \
      "$(grep -o "^ztd-audit: many[$sep]a[0-9]*\.ztd" many-8.err | cut -c 12- | tr '\\' / | uniq)"
    expect_eq "many archives: the damaged archive's message" 1 \
      "$(grep -c "^ztd-audit: many[$sep]a09.ztd: animals/" many-8.err)"
    ;;

  output_file)
    # -o FILE writes every format into FILE, byte for byte what standard output gets, through a
    # temporary beside it and a rename; a run that fails leaves FILE as it was.
    make_every_kind every.ztd
    for format in report long json github sarif codequality html; do
      "$audit" --format "$format" every.ztd > "expected.$format" 2> "expected-err.$format"
      printf 'old\n' > "out.$format"
      run "$audit" every.ztd --format "$format" -o "out.$format"
      expect_eq "-o, $format: exit code" 0 "$code"
      expect_eq "-o, $format: nothing on standard output" "" "$out"
      expect_eq "-o, $format: standard error as without -o" "$(cat "expected-err.$format")" "$err"
      checks=$((checks + 1))
      cmp -s "expected.$format" "out.$format" ||
        { echo "FAILED: -o, $format: the file differs"; failures=$((failures + 1)); }
    done
    run "$audit" --output findings.json --format json --fail-on warning every.ztd
    expect_eq "--output with findings that --fail-on names: exit code" 1 "$code"
    cmp -s expected.json findings.json || expect_eq "--output: the file" "as json" "differs"
    printf 'old\n' > kept.json
    run "$audit" --max-findings 2 --format json -o kept.json every.ztd
    expect_eq "a run that fails: exit code" 65 "$code"
    expect_eq "a run that fails: the file as it was" old "$(cat kept.json)"
    mkdir folder
    run "$audit" -o folder every.ztd
    expect_eq "-o a folder" "64 ztd-audit: -o: folder is a folder; name the file to write" \
      "$code $err"
    run "$audit" -o every.ztd every.ztd
    expect_eq "-o the archive" "64 ztd-audit: -o: every.ztd is the archive itself; name another file" \
      "$code $err"
    run "$audit" -o copy.ztd --prune copy.ztd every.ztd
    expect_eq "-o the --prune copy" "64 ztd-audit: -o: copy.ztd is the --prune copy; name another file" \
      "$code $err"
    run "$audit" -o '' every.ztd
    expect_eq "-o ''" 64 "$code"
    # Outputs that would write over the run's own inputs, or over each other, by any spelling
    # or through a linked folder, are refused before anything is written.
    printf '[Sounds]\nroar = roar\n' > mine.uca
    mkdir -p mod/animals/lion && printf '[Sounds]\n' > mod/lion.uca && printf RIFF > mod/animals/lion/roar.wav
    ln -s . here
    inputs() { md5sum mine.uca mod/lion.uca mod/animals/lion/roar.wav every.ztd; ls -A mod; }
    before=$(inputs)
    while IFS='|' read -r what arguments message; do
      # A Windows program under wine does not see a Unix link in a folder's path as a link.
      [[ $what == *"through a linked folder"* ]] && ! on_linux && continue
      read -ra words <<< "$arguments"
      run "$audit" "${words[@]}"
      expect_eq "$what: refused" "64 ztd-audit: $message" "$code $err"
    done << ROWS
-o a config of the run|-o mine.uca every.ztd mine.uca|-o: mine.uca is the config mine.uca; name another file
--prune a config of the folder audited|--prune mod/lion.uca mod|--prune: mod/lion.uca lies in mod, which is audited, and would change it; name another file
-o a member of the folder audited|-o mod/animals/lion/roar.wav mod|-o: mod/animals/lion/roar.wav lies in mod, which is audited, and would change it; name another file
-o the --prune copy through a linked folder|-o here/c.ztd --prune c.ztd every.ztd|-o: here/c.ztd is the --prune copy; name another file
-o the --prune copy by its full path|-o $PWD/c.ztd --prune c.ztd every.ztd|-o: $PWD/c.ztd is the --prune copy; name another file
-k over a config of the run|-k . every.ztd mine.uca|-k: ./mine.uca (which -k writes) is the config mine.uca; name another folder
ROWS
    expect_eq "outputs over the inputs: the inputs as they were, nothing written" "$before" "$(inputs)"
    expect_eq "outputs over the inputs: no copy, no report" "" "$(ls -d c.ztd media.lst 2> /dev/null)"
    if on_linux; then
      printf 'mine\n' > victim
      ln -s victim linked.html
      run "$audit" --format html -o linked.html every.ztd
      expect_eq "a link at the name: its target as it was" mine "$(cat victim)"
      [ -f linked.html ] && [ ! -L linked.html ] ||
        expect_eq "a link at the name: replaced by the file" "a file" "$(ls -l linked.html)"
      if command -v strace > /dev/null; then
        ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e trace=fsync \
          -e inject=fsync:error=ENOSPC "$audit" --format html -o full.html every.ztd \
          > out.txt 2> err.txt
        expect_eq "a full disk: exit code and message" \
          "73 ztd-audit: cannot write full.html: No space left on device" "$? $(cat err.txt)"
        expect_eq "a full disk: no file" "" "$(ls -d full.html 2> /dev/null)"
      fi
      # A reader of standard error that has gone, and a file size limit, end the run by their
      # signals while the -o file is written: the temporary goes first. The --prune copy's
      # report of what it left out is written to standard error while the -o file is open.
      mkfifo gone
      exec 5<> gone 6> gone 5<&-
      "$audit" --prune clean.ztd -o gone.txt every.ztd 2>&6
      expect_eq "a reader of standard error gone: ended by SIGPIPE" 141 "$?"
      exec 6>&-
      expect_eq "a reader of standard error gone: no -o file, no temporary" "" \
        "$(ls -A | grep -e '^[.]tmp-' -e '^gone.txt$')"
      code=$(bash -c 'ulimit -f 1; "$0" --format html -o big.html every.ztd 2> /dev/null
        echo $?' "$audit" 2> /dev/null)
      expect_eq "a file size limit: ended by SIGXFSZ" 153 "$code"
      expect_eq "a file size limit: no -o file, no temporary" "" \
        "$(ls -A | grep -e '^[.]tmp-' -e '^big.html$')"
    fi
    expect_eq "no temporary left" "" "$(ls -A | grep '^[.]tmp-')"
    ;;

  output_targets)
    # What -o and --prune name when it is no regular file: a device, a FIFO, a descriptor's
    # path or a link to one is written in place, never replaced, and --prune to it is refused.
    # As root the case runs again in a mount namespace of its own with a /dev of its own, so
    # that the machine's devices are never written.
    if [ -z "${ZTD_PRIVATE_DEV-}" ]; then
      if on_linux && [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2> /dev/null; then
        ZTD_PRIVATE_DEV=1 unshare --mount --propagation private \
          bash "$script" "$case_name" "$bin" "$sample" "$examples" "$tools"
        exit $?
      fi
      echo "output targets: skipped, not root on Linux, or no mount namespace to be had"
      exit 77
    fi
    mount -t tmpfs -o mode=755 tmpfs /dev || exit 1
    mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/full c 1 7 || exit 1
    ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/1 /dev/stdout || exit 1
    make_every_kind every.ztd
    "$audit" every.ztd > expected.txt 2> /dev/null
    expected=$(cat expected.txt)
    # devices SUMMARY: each device's kind and numbers, and /dev/stdout's link.
    devices() { stat -c '%n %F %t:%T' /dev/null /dev/full; readlink /dev/stdout; }
    readonly before=$(devices)
    run "$audit" -o /dev/null every.ztd
    expect_eq "-o /dev/null: exit code and standard output" "0 " "$code $out"
    run "$audit" -o /dev/stdout every.ztd
    expect_eq "-o /dev/stdout, a regular file: the report in it" "0 $expected" "$code $out"
    run "$audit" -o /dev/full every.ztd
    expect_eq "-o /dev/full: exit code and message" \
      "73 ztd-audit: cannot write /dev/full: No space left on device" "$code $err"
    ln -s /dev/null quiet.txt
    run "$audit" -o quiet.txt every.ztd
    expect_eq "-o a link to /dev/null: the link stays" "0 /dev/null" "$code $(readlink quiet.txt)"
    mkfifo pipe
    # A reader that waits no longer than a run that never opens the FIFO would keep it.
    timeout 20 cat pipe > from-pipe.txt &
    run "$audit" -o pipe every.ztd
    wait
    expect_eq "-o a FIFO: the report through it" "0 $expected" "$code $(cat from-pipe.txt)"
    expect_eq "-o a FIFO: still a FIFO" fifo "$(stat -c %F pipe)"
    run "$audit" -o >(cat > substituted.txt) every.ztd
    wait
    expect_eq "-o >(cat): the report through it" "0 $expected" "$code $(cat substituted.txt)"
    for target in /dev/stdout /dev/null /dev/fd/1 pipe; do
      run "$audit" --prune "$target" every.ztd
      expect_eq "--prune $target: refused" \
        "64 ztd-audit: --prune: $target is not a regular file; name a file for the copy" "$code $err"
    done
    expect_eq "the devices as they were" "$before" "$(devices)"
    expect_eq "no temporary in /dev or here" "" "$(ls -A /dev . | grep '^[.]tmp-')"
    ;;

  sarif_validation)
    # The SARIF logs of the archives with every kind of finding, validated by the SARIF
    # Multitool's validator (tests/browser/ztd_audit_sarif.test.js).
    if have_browser_tests "SARIF validation"; then
      audit_for_browser sarif logs
      "$audit" --format json emberoo.ztd every.ztd every > logs/several.json 2> /dev/null
      "$audit" --format sarif -o logs/several.sarif emberoo.ztd every.ztd every 2> /dev/null
      node_test "SARIF validation" ztd_audit_sarif.test.js "ZTD_SARIF_LOGS=$scratch/logs"
    fi
    ;;

  html_in_browser)
    # The HTML reports of the same archives in headless Chromium
    # (tests/browser/ztd_audit_html.test.js); its screenshots go to build/browser-artifacts/.
    if have_browser_tests "HTML in a browser" chromium; then
      audit_for_browser html pages
      node_test "HTML in a browser" ztd_audit_html.test.js "ZTD_HTML_REPORTS=$scratch/pages"
    fi
    ;;

  ci_workflows)
    # The example CI files of examples/ci/ run as pasted, each job's own steps with bash, on a
    # mod with a finding of every kind and on a clean one (tests/browser/ci_workflows.test.js).
    # Their first jobs build a Release ztd-audit of their own from this project's git repository,
    # so the case is left to the build with no sanitizers and to Linux.
    source_folder=$(cd "$examples/.." && pwd)
    if [ -n "${ZTD_SANITIZED-}" ]; then
      echo "CI workflows: skipped in the sanitizers' build, whose ztd-audit they do not run"
    elif on_linux && have_browser_tests "CI workflows"; then
      if [ ! -d "$browser_tests/node_modules/yaml" ] ||
        ! git -C "$source_folder" rev-parse --verify -q HEAD > /dev/null; then
        missing="the yaml module (tests/browser/install.sh) or a git repository at $source_folder"
        if [ "${ZTD_BROWSER_TESTS:-}" = required ]; then
          expect_eq "CI workflows: what they need" "there" "no $missing"
        else
          echo "CI workflows: skipped, no $missing"
        fi
      else
        make_every_kind every.ztd
        make_archive clean.ztd 'lion.uca=[Sounds]\nroar = animals/lion/roar.wav\n' \
          'animals/lion/roar.wav=RIFF'
        mkdir -p mods/findings mods/clean
        (cd mods/findings && unzip -q ../../every.ztd) && (cd mods/clean && unzip -q ../../clean.ztd) ||
          exit 1
        node_test "CI workflows" ci_workflows.test.js "ZTD_CI_MODS=$scratch/mods" \
          "ZTD_CI_SOURCE=$source_folder"
      fi
    fi
    ;;

  page_in_browser)
    # The page of the web build (build/web/ztd-audit.html, or ZTD_AUDIT_PAGE) in headless
    # Chromium (tests/browser/ztd_audit_page.test.js) against this ztd-audit on the same files:
    # the browser tests' archives, broken ones, an archive of two configs and the archive
    # benchmark's. tests/web_toolchain_test.sh runs it once the page is built.
    page=${ZTD_AUDIT_PAGE:-$examples/../build/web/ztd-audit.html}
    if [ ! -f "$page" ]; then
      if [ "${ZTD_BROWSER_TESTS:-}" = required ]; then
        expect_eq "the page is built" "a file" "no $page"
      else
        echo "the page in a browser: skipped, no $page"
      fi
    elif have_browser_tests "the page in a browser" chromium; then
      mkdir cases && cd cases || exit 1
      make_browser_archives
      head -c -22 every.ztd > truncated.ztd
      cp truncated.ztd '<img src=x onerror=alert(2)>.ztd'
      # What a user may drop in place of an archive: a config, an empty file, a RAR archive.
      printf '[Sounds]\nroar = roar\n' > lion.uca
      : > empty.ztd
      printf 'Rar!\032\007\000 lion' > lion.rar
      # A stored member whose bytes no longer match its CRC-32.
      make_archive crc.ztd 'lion.uca=[Sounds]\nroar = roar\n' 'animals/lion/roar.wav=RIFF-roar'
      at=$(grep -obUa 'RIFF-roar' crc.ztd | head -n 1 | cut -d : -f 1)
      printf 'X' | dd of=crc.ztd bs=1 seek="$at" conv=notrunc status=none
      mkdir enc && (cd enc && printf '[Sounds]\n' > lion.uca && printf 'dir1 = x\n' > walk.ani &&
        zip -q -X -P secret ../encrypted.ztd lion.uca walk.ani)
      rm -rf enc
      make_archive two-configs.ztd 'lion.uca=[Sounds]\nroar = roar\n' \
        'lion.ai=[Sounds]\nhop = hop\n' 'animals/lion/roar.wav=RIFF'
      "$tools/make_archive" realistic benchmark.ztd > /dev/null || exit 1
      cd .. || exit 1
      export ZTD_AUDIT_PAGE=$page ZTD_NATIVE_AUDIT=$audit
      export ZTD_BROWSER_ARTIFACTS=${ZTD_BROWSER_ARTIFACTS:-$examples/../build/browser-artifacts}
      node_test "the page in a browser" ztd_audit_page.test.js "ZTD_PAGE_CASES=$scratch/cases"
    fi
    ;;

  watch)
    # --watch on a mod's folder: one round at the start, then exactly one for each change once
    # it has settled (a file written in two halves included), and none more; each round of
    # --format json one JSON document on one line, those of the report after a line with the
    # time and the verdict first; Ctrl-C ends it with code 0 and leaves nothing behind. Under
    # wine the program runs without the wrapper, which holds its output until it ends.
    put() { mkdir -p "$(dirname -- "$1")" && printf '%b' "$2" > "$1"; }
    put mod/lion.uca '[AnimPath]\nm = animals/lion/m\n\n[m/Animations]\nwalk = walk\n\n[Sounds]\nroar = roar\n'
    put mod/animals/lion/m/walk/walk.ani 'dir1 = lion\ndir2 = m\ndir3 = walk\n'
    put mod/animals/lion/m/walk/walk/n '\x15\x00\x00\x00animals/lion/lion.pal\x00'
    put mod/animals/lion/lion.pal 'PAL'
    put mod/animals/lion/roar.wav 'RIFF'
    mkdir archives && cp -- "$sample" archives/

    # What fits no watch.
    while IFS='|' read -r what arguments expected_code expected; do
      # shellcheck disable=SC2086 # the arguments are words
      run "$audit" --watch $arguments
      expect_eq "watch refused: $what" "$expected_code $expected" "$code $err"
    done << ROWS
with -o|-o out.txt mod|64|ztd-audit: --watch and -o do not go together: a watch only shows each audit; see ztd-audit --help
with a config|mod mod/lion.uca|64|ztd-audit: --watch takes one FOLDER and nothing more; see ztd-audit --help
an archive file|$sample|64|ztd-audit: --watch: $sample is not a folder; watch the folder that the archive is made of
a folder of archives|archives|64|ztd-audit: --watch: archives is a folder of archives; watch the folder of one mod
no such folder|gone|66|ztd-audit: gone: no such folder
ROWS

    start_watch() { # OUTPUT ARGUMENT...
      local output=$1
      shift
      if on_linux; then
        "$audit" --watch "$@" > "$output" 2> "$output.err" < /dev/null &
      else
        LC_ALL=C.UTF-8 wine "$wine_exe" --watch "$@" > "$output" 2> "$output.err" < /dev/null &
      fi
      watcher=$!
    }
    # count_lines FILE PATTERN: the lines of FILE that match.
    count_lines() { tr -d '\r' < "$1" | grep -c -E -- "$2"; }
    # wait_for_lines FILE PATTERN COUNT SECONDS: true once FILE holds COUNT such lines.
    wait_for_lines() {
      local tenths
      for ((tenths = 0; tenths < $4 * 10; tenths++)); do
        [ "$(count_lines "$1" "$2")" -ge "$3" ] && return 0
        sleep 0.1
      done
      return 1
    }
    # stop_watch WHAT: Ctrl-C, and the watch's code within 5 s.
    stop_watch() {
      local tenths
      kill -INT "$watcher"
      for ((tenths = 0; tenths < 50; tenths++)); do
        kill -0 "$watcher" 2> /dev/null || break
        sleep 0.1
      done
      if kill -0 "$watcher" 2> /dev/null; then
        kill -KILL "$watcher"
        expect_eq "$1: Ctrl-C ends the watch" "ended" "still running 5 s after Ctrl-C"
      fi
      wait "$watcher"
      expect_eq "$1: the code after Ctrl-C" 0 "$?"
    }
    write_in_halves() {
      printf '[AnimPath]\nm = animals/lion/m\n\n[m/Animations]\nwal' > mod/lion.uca
      sleep 0.1
      printf 'k = walk\n\n[Sounds]\nroar = roar\nhop = hop\npurr = purr\n' >> mod/lion.uca
    }
    # A frame copied slowly, as an unzip or a copy over the network writes: over longer than a
    # poll, each piece sooner after the last than the folder takes to settle.
    copy_slowly() {
      local piece
      : > mod/animals/lion/m/walk/walk/n2
      for piece in '\x15\x00' '\x00\x00' 'animals/' 'lion/' 'lion.pal' '\x00'; do
        sleep 0.1
        printf '%b' "$piece" >> mod/animals/lion/m/walk/walk/n2
      done
    }
    # Each round's totals, what it found and the animation's frames.
    summary='"\(.totals.errors) errors, \(.totals.warnings) warnings: \([.configs[].findings[], .findings[] | .kind + " " + .path] | join(", ")); frames \([.members[].name | select(startswith("animals/lion/m/walk/walk/"))] | join(" "))"'
    start_watch rounds.json --format json mod
    rounds=0 first=20
    while IFS='|' read -r step change expected; do
      eval "$change"
      rounds=$((rounds + 1))
      wait_for_lines rounds.json . "$rounds" "$first"
      first=10
      # No round more for the same change.
      sleep 1
      expect_eq "watch: $step: one round" "$rounds" "$(count_lines rounds.json .)"
      expect_eq "watch: $step" "$expected" \
        "$(tr -d '\r' < rounds.json | sed -n "${rounds}p" | jq -r "$summary" 2>&1)"
    done << 'ROWS'
the folder as it is|:|0 errors, 0 warnings: ; frames animals/lion/m/walk/walk/n
a config names a missing sound|printf 'hop = hop\n' >> mod/lion.uca|0 errors, 1 warnings: missing_file animals/lion/hop.wav; frames animals/lion/m/walk/walk/n
the sound added|put mod/animals/lion/hop.wav RIFF2|0 errors, 0 warnings: ; frames animals/lion/m/walk/walk/n
a frame renamed|mv mod/animals/lion/m/walk/walk/n mod/animals/lion/m/walk/walk/s|0 errors, 0 warnings: ; frames animals/lion/m/walk/walk/s
the palette deleted|rm mod/animals/lion/lion.pal|2 errors, 0 warnings: dir1_missing lion, palette_missing animals/lion/lion.pal; frames animals/lion/m/walk/walk/s
a config written in two halves|write_in_halves|2 errors, 1 warnings: missing_file animals/lion/purr.wav, dir1_missing lion, palette_missing animals/lion/lion.pal; frames animals/lion/m/walk/walk/s
a frame copied slowly|copy_slowly|2 errors, 1 warnings: missing_file animals/lion/purr.wav, dir1_missing lion, palette_missing animals/lion/lion.pal; frames animals/lion/m/walk/walk/n2 animals/lion/m/walk/walk/s
ROWS
    expect_eq "watch: nothing on standard error" "" "$(tr -d '\r' < rounds.json.err)"
    stop_watch "watch, json"

    # The report: each round after the line with the time, its verdict first.
    start_watch rounds.txt mod
    separator='^===== [0-2][0-9]:[0-5][0-9]:[0-6][0-9] =====$'
    wait_for_lines rounds.txt "$separator" 1 20
    put mod/animals/lion/lion.pal 'PAL'
    wait_for_lines rounds.txt "$separator" 2 10
    sleep 1
    expect_eq "watch, report: two rounds" 2 "$(count_lines rounds.txt "$separator")"
    expect_eq "watch, report: the second round" "ztd-audit: mod: 1 warning
=== lion.uca ===
*** Warning: animals/lion/purr.wav is not in ztd." \
      "$(tr -d '\r' < rounds.txt | sed -n '/^=====/h; //!H; ${x; s/^[^\n]*\n//; p}')"
    stop_watch "watch, report"
    # On a terminal each round clears the screen first, and its first line is the verdict.
    if on_linux; then
      script -qec "timeout --preserve-status -s INT 3 '$audit' --watch mod" /dev/null < /dev/null > terminal.txt
      expect_eq "watch, terminal: the code after Ctrl-C" 0 "$?"
      expect_eq "watch, terminal: the screen cleared, then the verdict" \
        "$(printf '\x1b[H\x1b[2J')ztd-audit: mod: 1 warning" "$(tr -d '\r' < terminal.txt | head -n 1)"
      rm terminal.txt
    fi
    expect_eq "watch: nothing left behind" "archives mod rounds.json rounds.json.err rounds.txt rounds.txt.err" \
      "$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$' -e '^wine-ztd-audit$' | tr '\n' ' ' | sed 's/ $//')"
    expect_eq "watch: the folder as it was" "animals/lion/hop.wav animals/lion/lion.pal animals/lion/m/walk/walk.ani animals/lion/m/walk/walk/n2 animals/lion/m/walk/walk/s animals/lion/roar.wav lion.uca" \
      "$(cd mod && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
    ;;

  terminal)
    # On a terminal, severities are coloured unless NO_COLOR is set, and control characters
    # from the archive are shown as ^[; in a pipe the bytes stay as they are.
    if on_linux; then
      make_archive escape.ztd 'lion.uca=[Animations]\nwalk = animals/lion/walk\n' \
        'animals/lion/walk.ani=dir1 = \x1b[2j\x07x\n'
      esc=$(printf '\x1b')
      on_terminal() { script -qec "$*" /dev/null < /dev/null | tr -d '\r'; }
      # The archive holds no palette, which a hint says on standard error.
      hint="ztd-audit: hint: animals/lion/walk.ani:1: the archive holds no .pal file at all, so every dir1 setting is reported missing: the palettes are missing, not the settings"
      # And the archive's verdict ends it.
      verdict="ztd-audit: escape.ztd: 1 error"
      expect_eq "terminal: colour and escapes" "=== lion.uca ===
${esc}[1;31m***** Error:${esc}[0m \".ani\" dir1 setting of ^[[2j^Gx is not in ztd.
$hint
$verdict" \
        "$(on_terminal "$audit" escape.ztd)"
      expect_eq "terminal with NO_COLOR" "=== lion.uca ===
***** Error: \".ani\" dir1 setting of ^[[2j^Gx is not in ztd.
$hint
$verdict" \
        "$(on_terminal NO_COLOR=1 "$audit" escape.ztd)"
      expect_eq "terminal, long" "walk.ani:1: ${esc}[1;31merror:${esc}[0m \".ani\" dir1 setting of ^[[2j^Gx is not in ztd" \
        "$(on_terminal "$audit" --format long escape.ztd | head -1 | sed 's|^animals/lion/||')"
      expect_eq "terminal, --color never" "=== lion.uca ===
***** Error: \".ani\" dir1 setting of ^[[2j^Gx is not in ztd.
$hint
$verdict" \
        "$(on_terminal "$audit" --color never escape.ztd)"
      expect_eq "terminal, github" "::error file=animals/lion/walk.ani,line=1::\".ani\" dir1 setting of ^[[2j^Gx is not in ztd
::notice file=animals/lion/walk.ani,line=1,title=hint::${hint#*walk.ani:1: }" \
        "$(on_terminal "$audit" --format github escape.ztd)"
      expect_eq "terminal: an error message" "ztd-audit: ^[[2Jx.uca is neither a file nor a member of escape.ztd" \
        "$(on_terminal "$audit" escape.ztd "$(printf '\x1b[2Jx.uca')" | head -1)"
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
