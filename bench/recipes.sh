#!/usr/bin/env bash
# ztd-audit: audits a ztd archive end to end. It makes the five listings that tintaudit and
# refaudit read, exactly as their usage texts say, runs tintaudit, saves its output, and runs
# refaudit on every configuration file of the animal.
set -u
export LC_ALL=C

readonly usage_text='usage: ztd-audit [-c] [-k DIR] ARCHIVE [CONFIG...]

Audits the ztd ARCHIVE with tintaudit and refaudit. Each CONFIG is a uca or ai
file on disk or the path of a member of the archive; with none, every member
whose name ends in .uca or .ai is audited.

  -c      show totals in place of the individual Warning and Efficiency messages
  -k DIR  keep the five listings and the saved tintaudit output in DIR'

# Codes of the driver's own failures, apart from the programs' codes 1 to 9.
readonly exit_usage=64 exit_bad_archive=65 exit_no_input=66 exit_no_tool=69

fail() { # code message...
  local code=$1
  shift
  printf 'ztd-audit: %s\n' "$*" >&2
  exit "$code"
}

compact=()
keep=
while [ $# -gt 0 ]; do
  case $1 in
    -c) compact=(-c); shift ;;
    -k) [ $# -ge 2 ] || fail "$exit_usage" "-k needs a folder"; keep=$2; shift 2 ;;
    -h | --help) printf '%s\n' "$usage_text"; exit 0 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  printf '%s\n' "$usage_text" >&2
  exit "$exit_usage"
fi
archive=$1
shift

# The programs beside this script (a build tree or an installed bin folder), else on PATH.
here=$(dirname -- "$(readlink -f -- "$0")")
find_program() { # name
  if [ -x "$here/$1" ]; then printf '%s\n' "$here/$1"; return; fi
  command -v -- "$1" || fail "$exit_no_tool" "$1 is missing: build this project or put it on PATH"
}
refaudit=$(find_program refaudit) || exit
tintaudit=$(find_program tintaudit) || exit

for tool in unzip:unzip grep:grep strings:binutils awk:mawk; do
  command -v -- "${tool%%:*}" > /dev/null ||
    fail "$exit_no_tool" "${tool%%:*} is missing; the Debian package ${tool#*:} brings it"
done

[ -f "$archive" ] || fail "$exit_no_input" "$archive: no such archive"

work=$(mktemp -d "${TMPDIR:-/tmp}/ztd-audit.XXXXXX") || fail 70 "no temporary folder"
trap 'rm -rf -- "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# unzip reads wildcards in archive names: it only ever sees a link of our own naming.
ln -s -- "$(readlink -f -- "$archive")" "$work/archive.ztd"
zip=$work/archive.ztd

unzip -Z1 "$zip" > "$work/members" 2> "$work/unzip-errors"
status=$?
if [ "$status" -eq 1 ] && [ "$(cat "$work/members")" = 'Empty zipfile.' ]; then
  : > "$work/members"
elif [ "$status" -ne 0 ]; then
  fail "$exit_bad_archive" "$archive: unzip cannot read it as a zip archive"
fi

# The five listings of the usage texts; awk '!seen[$0]++' keeps each line's first occurrence.
grep -E -i '[.]ani$|[.]wav$' "$work/members" > "$work/media"
unzip -v "$zip" | grep -i '[.]txt$' > "$work/txt"
grep -i '[.]pal$' "$work/members" > "$work/pal"
unzip -p "$zip" '*.[aA][nN][iI]' 2> /dev/null | grep -a -i dir1 | awk '!seen[$0]++' > "$work/dir1"
unzip -p "$zip" 2> /dev/null | strings | grep -i '[.]pal$' | awk '!seen[$0]++' > "$work/pals"

"$tintaudit" "$work/pal" "$work/dir1" "$work/pals" > "$work/saved"
status=$?
if [ -n "$keep" ]; then
  mkdir -p -- "$keep" &&
    cp -- "$work/media" "$work/txt" "$work/pal" "$work/dir1" "$work/pals" "$work/saved" "$keep/" ||
    fail 73 "cannot keep the listings in $keep"
fi
if [ "$status" -ne 0 ]; then
  cat -- "$work/saved"
  fail "$status" "tintaudit failed on $archive (exit $status)"
fi

# A member argument of unzip is a pattern: escape what it would read as a wildcard or option.
member_pattern() {
  printf '%s\n' "$1" | sed -e 's/[][\\*?]/\\&/g' -e 's/^-/\\-/'
}

configs=("$@")
if [ ${#configs[@]} -eq 0 ]; then
  while IFS= read -r member; do configs+=("$member"); done < <(grep -i -E '[.](uca|ai)$' "$work/members")
  [ ${#configs[@]} -gt 0 ] || fail "$exit_no_input" "$archive holds no .uca or .ai file; name a CONFIG"
fi

first_failure=0
count=0
reports=0
for config in "${configs[@]}"; do
  count=$((count + 1))
  if [ -f "$config" ]; then
    config_file=$config
  elif grep -Fqx -- "$config" "$work/members"; then
    mkdir -- "$work/$count"
    config_file=$work/$count/${config##*/}
    if ! unzip -p "$zip" "$(member_pattern "$config")" > "$config_file"; then
      printf 'ztd-audit: unzip cannot extract %s from %s\n' "$config" "$archive" >&2
      [ "$first_failure" -ne 0 ] || first_failure=$exit_bad_archive
      continue
    fi
  else
    printf 'ztd-audit: %s is neither a file nor a member of %s\n' "$config" "$archive" >&2
    [ "$first_failure" -ne 0 ] || first_failure=$exit_no_input
    continue
  fi
  [ "$reports" -eq 0 ] || printf '\n'
  reports=$((reports + 1))
  printf '=== %s ===\n' "$config"
  "$refaudit" "${compact[@]}" "$work/media" "$work/txt" "$work/saved" "$config_file"
  status=$?
  if [ "$status" -ne 0 ]; then
    printf 'ztd-audit: refaudit failed on %s (exit %s)\n' "$config" "$status" >&2
    [ "$first_failure" -ne 0 ] || first_failure=$status
  fi
done
exit "$first_failure"
