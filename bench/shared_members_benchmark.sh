#!/usr/bin/env bash
# Times ztd-audit on runs of many archives that hold the same member names, in every format:
#   shared_members_benchmark.sh BIN_FOLDER WORK_FOLDER [LINKS [MODS]]
# BIN_FOLDER holds time_command and ztd-audit. Two folders of archives are made with zip: LINKS
# hard links of one small archive of lion (1,000 by default), whose every member is in every
# archive, and MODS small mods of animals of their own (3,000 by default) that share only
# readme.txt. Each format runs once on each folder, its output in a file; a line gives the wall
# time, the largest resident set, the output's size and the exit code. Exits 0 whatever the
# figures; 1 when a command could not run, 2 on a usage error.
set -u
export LC_ALL=C

fail() { # message...
  printf 'shared_members_benchmark.sh: %s\n' "$*" >&2
  exit 1
}

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
  echo 'usage: shared_members_benchmark.sh BIN_FOLDER WORK_FOLDER [LINKS [MODS]]' >&2
  exit 2
fi
bin=$(cd -- "$1" 2> /dev/null && pwd) || fail "no folder $1"
work=$2
links=${3:-1000}
mods=${4:-3000}
for tool in time_command ztd-audit; do
  [ -x "$bin/$tool" ] || fail "$bin/$tool is missing: build this project first"
done
command -v zip > /dev/null || fail "zip is missing; the Debian package zip brings it"
mkdir -p -- "$work" || fail "cannot make $work"
work=$(cd -- "$work" && pwd)

# One archive of lion, linked LINKS times.
rm -rf -- "$work/lion" "$work/links" "$work/mods" "$work/mod"
mkdir -p -- "$work/lion/animals/lion" "$work/links" "$work/mods" || fail "cannot make folders"
(
  cd -- "$work/lion" || exit 1
  printf '[Sounds]\nroar = roar\ngrowl = growl\nsnarl = snarl\npurr = purr\n' > lion.uca
  for sound in roar growl snarl purr chuff hiss; do
    head -c 200 /dev/zero | tr '\0' "${sound:0:1}" > "animals/lion/$sound.wav"
  done
  printf 'A lion for the zoo.\n' > readme.txt
  zip -qrX ../lion.ztd lion.uca readme.txt animals
) || fail "zip failed"
for ((i = 0; i < links; ++i)); do
  ln -- "$work/lion.ztd" "$(printf '%s/links/lion%05d.ztd' "$work" "$i")" || fail "ln failed"
done

# MODS mods, each of its own animal, with the same readme.txt.
printf 'Unpack into the game folder.\n' > "$work/readme.txt"
for ((i = 0; i < mods; ++i)); do
  name=$(printf 'a%05d' "$i")
  mkdir -p -- "$work/mod/animals/$name"
  printf '[Sounds]\ncall = call\n' > "$work/mod/$name.uca"
  printf 'x' > "$work/mod/animals/$name/call.wav"
  cp -- "$work/readme.txt" "$work/mod/readme.txt"
  (cd -- "$work/mod" && zip -qrX "../mods/$name.ztd" "$name.uca" readme.txt animals) ||
    fail "zip failed"
  rm -rf -- "$work/mod"
done

printf '%-6s %-7s %9s %12s %14s %5s\n' folder format seconds 'peak RSS KiB' 'output bytes' code
for folder in links mods; do
  for format in report long json github sarif html; do
    out=$work/$folder.$format
    read -r seconds rss status < <("$bin/time_command" "$out" "$bin/ztd-audit" --format "$format" \
      "$work/$folder" 2> /dev/null) || fail "time_command failed"
    [ "$status" = 127 ] && fail "ztd-audit could not run"
    printf '%-6s %-7s %9s %12s %14s %5s\n' "$folder" "$format" "$seconds" "$rss" \
      "$(wc -c < "$out")" "$status"
    rm -f -- "$out"
  done
done
