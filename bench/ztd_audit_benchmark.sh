#!/usr/bin/env bash
# Times ztd-audit on a generated archive of one animal (about 7,500 members, 150 MB) beside one
# decompression pass of unzip, the two floors of reading it (every member inflated and its
# CRC-32 checked, nothing else: zlib streaming, and libdeflate in one call) and the shell
# recipes that ztd-audit replaces, and checks the speed and memory targets:
#   ztd_audit_benchmark.sh [--smoke | --large] BIN_FOLDER WORK_FOLDER [RUNS]
# BIN_FOLDER holds make_archive, time_command, inflate_floor, refaudit, tintaudit and ztd-audit;
# a ztd-audit that is missing or is still the shell script only leaves its rows empty, and a
# build without libdeflate the libdeflate floor's. After a warm-up pass of every command, each
# runs RUNS times (5 by default), round robin, with its output going to /dev/null; the table
# gives each one's median wall time, the spread of its times, the largest resident set of any
# of its processes, and its ratios to unzip -p and to the libdeflate floor. --smoke makes an
# archive of a few dozen members and runs every command once; --large one of the same members
# ten times larger (1.4 GB), without the recipes. Exits 0 whatever the figures; 1 when a command
# could not run or ended with a failure (in --smoke also when ztd-audit's report differs from
# the recipes'), 2 on a usage error.
set -u
export LC_ALL=C

fail() { # message...
  printf 'ztd_audit_benchmark.sh: %s\n' "$*" >&2
  exit 1
}

usage='usage: ztd_audit_benchmark.sh [--smoke | --large] BIN_FOLDER WORK_FOLDER [RUNS]'
size=full
case ${1-} in
  --smoke) size=small && shift ;;
  --large) size=large && shift ;;
esac
smoke=false
[ "$size" = small ] && smoke=true
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "$usage" >&2
  exit 2
fi
bin=$(cd -- "$1" 2> /dev/null && pwd) || fail "no folder $1"
work=$2
runs=${3:-5}
$smoke && runs=${3:-1}
case $runs in
  '' | *[!0-9]* | 0) echo "ztd_audit_benchmark.sh: RUNS must be a positive number" >&2; exit 2 ;;
esac
here=$(dirname -- "$(readlink -f -- "$0")")
recipes=$here/recipes.sh

for tool in make_archive time_command inflate_floor refaudit tintaudit; do
  [ -x "$bin/$tool" ] || fail "$bin/$tool is missing: build this project first"
done
command -v unzip > /dev/null || fail "unzip is missing; the Debian package unzip brings it"
[ -f "$recipes" ] || fail "$recipes is missing"
timer=$bin/time_command

# The shell script of the same name takes no -j: only the program counts.
audit=$bin/ztd-audit
audit_state=present
if [ ! -x "$audit" ]; then
  audit_state="missing: no $audit"
elif [ "$(head -c 2 -- "$audit")" = '#!' ]; then
  audit_state="missing: $audit is the shell script"
fi

mkdir -p -- "$work" || fail "cannot make $work"
work=$(cd -- "$work" && pwd)
archive=$work/benchmark-$size.ztd
case $size in
  small) "$bin/make_archive" realistic "$archive" --small || fail "make_archive failed" ;;
  full) "$bin/make_archive" realistic "$archive" || fail "make_archive failed" ;;
  large) "$bin/make_archive" realistic "$archive" --large || fail "make_archive failed" ;;
esac
unzip -tq "$archive" > "$work/unzip-test.out" 2>&1 ||
  fail "unzip -t finds the generated archive broken: $(cat "$work/unzip-test.out")"
members=$(unzip -Z1 "$archive" | wc -l)
read -r archive_bytes < <(wc -c < "$archive")
read -r content_bytes _ < <(unzip -l "$archive" | tail -n 1)
printf 'Archive %s: %s members, %.1f MiB on disk, %.1f MiB unpacked.\n\n' "$archive" "$members" \
  "$(awk -v b="$archive_bytes" 'BEGIN { print b / 1048576 }')" \
  "$(awk -v b="$content_bytes" 'BEGIN { print b / 1048576 }')"

# The rows, and the threads of each ztd-audit row.
labels=(
  'unzip -p ARCHIVE > /dev/null'
  'inflate_floor ARCHIVE (zlib, streaming)'
  'inflate_floor --libdeflate ARCHIVE (libdeflate, in one call)'
  'ztd-audit -j 1 ARCHIVE > /dev/null'
  'ztd-audit -j 2 ARCHIVE > /dev/null'
  'ztd-audit -j 4 ARCHIVE > /dev/null'
  'ztd-audit -j 8 ARCHIVE > /dev/null'
  'recipes.sh ARCHIVE > /dev/null (five listings, tintaudit, refaudit)'
)
threads=("" "" "" 1 2 4 8 "")
rows=(0 1 2 3 4 5 6 7)
row_unzip=0 row_zlib=1 row_floor=2 row_j1=3 row_j4=5 row_recipes=7
states=(present present present present present present present present)
for row in 3 4 5 6; do states[row]=$audit_state; done
# A floor with libdeflate finds no zip in /dev/null (1); one without it refuses the option (2).
"$bin/inflate_floor" --libdeflate /dev/null 2> /dev/null
[ $? -ne 2 ] || states[row_floor]="missing: this build has no libdeflate"
[ "$size" != large ] || states[row_recipes]="not run on the large archive"

# run_row ROW OUTPUT: prints "SECONDS MAX_RSS_KIB STATUS" of one run of the row's command.
run_row() {
  case $1 in
    0) "$timer" "$2" unzip -p "$archive" ;;
    1) "$timer" "$2" "$bin/inflate_floor" "$archive" ;;
    2) "$timer" "$2" "$bin/inflate_floor" --libdeflate "$archive" ;;
    3 | 4 | 5 | 6) "$timer" "$2" "$audit" -j "${threads[$1]}" "$archive" ;;
    7) PATH="$bin:$PATH" "$timer" "$2" bash "$recipes" "$archive" ;;
  esac
}

times=() peaks=() failures=()
for row in "${rows[@]}"; do times[row]="" peaks[row]=0 failures[row]=""; done

# measure ROW OUTPUT: one run, its time and peak kept; a failed run marks the row.
measure() {
  local line seconds rss status
  line=$(run_row "$1" "$2") || fail "time_command could not run ${labels[$1]}"
  read -r seconds rss status <<< "$line"
  if [ "$status" -ne 0 ]; then
    failures[$1]="exit $status"
    return
  fi
  times[$1]+=" $seconds"
  [ "$rss" -le "${peaks[$1]}" ] || peaks[$1]=$rss
}

# The warm-up pass keeps the reports, so that ztd-audit's can be checked against the recipes'.
for row in "${rows[@]}"; do
  output=/dev/null
  [ "$row" -lt "$row_j1" ] || output=$work/report.$row
  [ "${states[$row]}" = present ] && measure "$row" "$output"
done
for row in "${rows[@]}"; do times[row]=""; done
for ((run = 1; run <= runs; ++run)); do
  for row in "${rows[@]}"; do
    [ "${states[$row]}" = present ] && [ -z "${failures[$row]}" ] && measure "$row" /dev/null
  done
done

# quantiles_of SECONDS...: the median, the least and the largest.
quantiles_of() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

medians=() lows=() highs=()
for row in "${rows[@]}"; do
  medians[row]=""
  # shellcheck disable=SC2086 # the times are one word each
  [ -n "${times[$row]}" ] && [ -z "${failures[$row]}" ] &&
    read -r medians[row] lows[row] highs[row] < <(quantiles_of ${times[$row]})
done
base=${medians[row_unzip]}
[ -n "$base" ] || fail "unzip -p ${failures[row_unzip]:-did not run}"
floor=${medians[row_floor]}

echo "| command | median ms | spread ms | peak RSS MiB | ratio to unzip -p | ratio to the libdeflate floor |"
echo "|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  if [ "${states[$row]}" != present ]; then
    printf '| %s | %s | | | | |\n' "${labels[$row]}" "${states[$row]}"
  elif [ -n "${failures[$row]}" ]; then
    printf '| %s | failed (%s) | | | | |\n' "${labels[$row]}" "${failures[$row]}"
  else
    awk -v label="${labels[$row]}" -v t="${medians[$row]}" -v lo="${lows[$row]}" \
      -v hi="${highs[$row]}" -v rss="${peaks[$row]}" -v b="$base" -v f="$floor" 'BEGIN {
        printf "| %s | %.1f | %.1f-%.1f | %.1f | %.2f | %s |\n", label, t * 1e3, lo * 1e3,
          hi * 1e3, rss / 1024, t / b, f == "" ? "" : sprintf("%.2f", t / f) }'
  fi
done
echo

# target NAME EXPRESSION: PASS when the awk expression holds over the medians (seconds) j1, j2,
# j4, j8, unzip, floor (libdeflate's) and recipes, and rss_mib and most_threads, the largest
# peak of the ztd-audit rows and the threads of that row.
target() {
  local row most=0 peak_row=$row_j1
  for row in 3 4 5 6; do
    [ "${peaks[$row]}" -le "$most" ] || { most=${peaks[$row]}; peak_row=$row; }
  done
  if [ "$audit_state" != present ]; then
    printf '%s: SKIP (ztd-audit %s)\n' "$1" "$audit_state"
  elif [[ $2 == *recipes* && ${states[row_recipes]} != present ]]; then
    printf '%s: SKIP (the recipes %s)\n' "$1" "${states[row_recipes]}"
  elif [[ $2 == *floor* && ${states[row_floor]} != present ]]; then
    printf '%s: SKIP (the libdeflate floor %s)\n' "$1" "${states[row_floor]#missing: }"
  elif [ -z "${medians[3]}" ] || [ -z "${medians[4]}" ] || [ -z "${medians[5]}" ] ||
    [ -z "${medians[6]}" ]; then
    printf '%s: FAIL (a command failed)\n' "$1"
  else
    awk -v name="$1" -v j1="${medians[3]}" -v j2="${medians[4]}" -v j4="${medians[5]}" \
      -v j8="${medians[6]}" -v unzip="$base" -v floor="${floor:-0}" \
      -v recipes="${medians[row_recipes]:-0}" -v rss_kib="$most" \
      -v most_threads="${threads[$peak_row]}" \
      "BEGIN { rss_mib = rss_kib / 1024; print name \": \" (($2) ? \"PASS\" : \"FAIL\") }"
  fi
}
target "ztd-audit -j 1 within 1.2 times the libdeflate floor" 'j1 <= 1.2 * floor'
target "ztd-audit -j 1 within 0.3 times one unzip -p pass" 'j1 <= 0.3 * unzip'
target "ztd-audit -j 4 within 0.1 times one unzip -p pass" 'j4 <= 0.1 * unzip'
target "ztd-audit -j 4 at least 3 times faster than the recipes" 'recipes >= 3 * j4'
target "ztd-audit peak RSS under 64 MiB plus 64 MiB per thread" \
  'rss_mib < 64 + 64 * most_threads'

report_differs=false
if [ "$audit_state" = present ] && [ "${states[row_recipes]}" = present ] &&
  [ -z "${failures[row_recipes]}" ]; then
  for row in 3 4 5 6; do
    [ -z "${failures[$row]}" ] || continue
    if cmp -s "$work/report.$row" "$work/report.$row_recipes"; then
      printf '%s: same report as the recipes: PASS\n' "${labels[$row]%% ARCHIVE*}"
    else
      printf '%s: same report as the recipes: FAIL (see %s and %s)\n' "${labels[$row]%% ARCHIVE*}" \
        "$work/report.$row" "$work/report.$row_recipes"
      report_differs=true
    fi
  done
fi

# Ten million findings of 100 configs, in the report and in JSON: each config's findings are
# written when its audit ends, so memory holds one config's at most.
many_failed=false
if [ "$size" = full ] && [ "$audit_state" = present ]; then
  many=$work/many-findings.ztd
  "$bin/make_archive" bomb configs "$many" || fail "make_archive failed"
  verdicts=""
  echo
  echo "| 100 configs × 100,000 unused sounds | seconds | peak RSS MiB |"
  echo "|---|---|---|"
  for format in report json; do
    read -r seconds rss status < <("$timer" /dev/null "$audit" --format $format "$many")
    [ "$status" -eq 0 ] || many_failed=true
    awk -v f="$format" -v s="$seconds" -v r="$rss" \
      'BEGIN { printf "| --format %s | %.1f | %.1f |\n", f, s, r / 1024 }'
    verdicts+="ten million findings in $format: peak RSS under 256 MiB: "
    verdicts+="$([ "$rss" -lt 262144 ] && echo PASS || echo FAIL)"$'\n'
  done
  echo
  printf '%s' "$verdicts"
fi

for row in "${rows[@]}"; do
  [ -z "${failures[$row]}" ] || exit 1
done
$many_failed && exit 1
if $smoke && $report_differs; then exit 1; fi
exit 0
