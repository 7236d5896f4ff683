#!/usr/bin/env bash
# Times ztd-audit on a generated archive of one animal (about 7,500 members, 150 MB) beside one
# decompression pass of unzip and beside the shell recipes that ztd-audit replaces, and checks
# the speed and memory targets:
#   ztd_audit_benchmark.sh [--smoke] BIN_FOLDER WORK_FOLDER [RUNS]
# BIN_FOLDER holds make_archive, time_command, refaudit, tintaudit and ztd-audit; a ztd-audit
# that is missing or is still the shell script only leaves its rows empty. After a warm-up pass
# of every command, each runs RUNS times (5 by default), round robin, with its output going to
# /dev/null; the table gives each one's median wall time and the largest resident set of any of
# its processes. --smoke makes an archive of a few dozen members and runs every command once.
# Exits 0 whatever the figures; 1 when a command could not run or ended with a failure (in
# --smoke also when ztd-audit's report differs from the recipes'), 2 on a usage error.
set -u
export LC_ALL=C

fail() { # message...
  printf 'ztd_audit_benchmark.sh: %s\n' "$*" >&2
  exit 1
}

smoke=false
if [ "${1-}" = --smoke ]; then
  smoke=true
  shift
fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: ztd_audit_benchmark.sh [--smoke] BIN_FOLDER WORK_FOLDER [RUNS]" >&2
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

for tool in make_archive time_command refaudit tintaudit; do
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
archive=$work/benchmark.ztd
if $smoke; then
  "$bin/make_archive" realistic "$archive" --small || fail "make_archive failed"
else
  "$bin/make_archive" realistic "$archive" || fail "make_archive failed"
fi
unzip -tq "$archive" > "$work/unzip-test.out" 2>&1 ||
  fail "unzip -t finds the generated archive broken: $(cat "$work/unzip-test.out")"
members=$(unzip -Z1 "$archive" | wc -l)
read -r archive_bytes < <(wc -c < "$archive")
read -r content_bytes _ < <(unzip -l "$archive" | tail -n 1)
printf 'Archive %s: %s members, %.1f MiB on disk, %.1f MiB unpacked.\n\n' "$archive" "$members" \
  "$(awk -v b="$archive_bytes" 'BEGIN { print b / 1048576 }')" \
  "$(awk -v b="$content_bytes" 'BEGIN { print b / 1048576 }')"

labels=(
  'ztd-audit -j 1 ARCHIVE > /dev/null'
  'ztd-audit -j 4 ARCHIVE > /dev/null'
  'unzip -p ARCHIVE > /dev/null'
  'recipes.sh ARCHIVE > /dev/null (five listings, tintaudit, refaudit)'
)
available=(false false true true)
if [ "$audit_state" = present ]; then available[0]=true; available[1]=true; fi

# run_row ROW OUTPUT: prints "SECONDS MAX_RSS_KIB STATUS" of one run of the row's command.
run_row() {
  case $1 in
    0) "$timer" "$2" "$audit" -j 1 "$archive" ;;
    1) "$timer" "$2" "$audit" -j 4 "$archive" ;;
    2) "$timer" "$2" unzip -p "$archive" ;;
    3) PATH="$bin:$PATH" "$timer" "$2" bash "$recipes" "$archive" ;;
  esac
}

times=("" "" "" "")
peaks=(0 0 0 0)
failures=("" "" "" "")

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
for row in 0 1 2 3; do
  output=$work/report.$row
  [ "$row" -ne 2 ] || output=/dev/null
  ${available[$row]} && measure "$row" "$output"
done
times=("" "" "" "")
for ((run = 1; run <= runs; ++run)); do
  for row in 0 1 2 3; do
    ${available[$row]} && [ -z "${failures[$row]}" ] && measure "$row" /dev/null
  done
done

median_of() { # seconds...
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

medians=("" "" "" "")
for row in 0 1 2 3; do
  # shellcheck disable=SC2086 # the times are one word each
  [ -n "${times[$row]}" ] && [ -z "${failures[$row]}" ] && medians[row]=$(median_of ${times[$row]})
done
base=${medians[2]}
[ -n "$base" ] || fail "unzip -p ${failures[2]:-did not run}"

echo "| command | median ms | peak RSS MiB | ratio to unzip -p |"
echo "|---|---|---|---|"
for row in 0 1 2 3; do
  if ! ${available[$row]}; then
    printf '| %s | %s | | |\n' "${labels[$row]}" "$audit_state"
  elif [ -n "${failures[$row]}" ]; then
    printf '| %s | failed (%s) | | |\n' "${labels[$row]}" "${failures[$row]}"
  else
    awk -v label="${labels[$row]}" -v t="${medians[$row]}" -v rss="${peaks[$row]}" -v b="$base" \
      'BEGIN { printf "| %s | %.1f | %.1f | %.2f |\n", label, t * 1e3, rss / 1024, t / b }'
  fi
done
echo

# target NAME EXPRESSION: PASS when the awk expression holds over the medians j1, j4, unzip and
# recipes (seconds) and rss_mib, the larger peak of the two ztd-audit rows.
target() {
  if ! ${available[0]}; then
    printf '%s: SKIP (ztd-audit %s)\n' "$1" "$audit_state"
  elif [ -z "${medians[0]}" ] || [ -z "${medians[1]}" ] || [ -z "${medians[3]}" ]; then
    printf '%s: FAIL (a command failed)\n' "$1"
  else
    awk -v name="$1" -v j1="${medians[0]}" -v j4="${medians[1]}" -v unzip="$base" \
      -v recipes="${medians[3]}" -v rss_kib="$((peaks[0] > peaks[1] ? peaks[0] : peaks[1]))" \
      "BEGIN { rss_mib = rss_kib / 1024; print name \": \" (($2) ? \"PASS\" : \"FAIL\") }"
  fi
}
target "ztd-audit -j 1 within 1.0 times one unzip -p pass" 'j1 <= 1.0 * unzip'
target "ztd-audit -j 4 within 0.4 times one unzip -p pass" 'j4 <= 0.4 * unzip'
target "ztd-audit -j 4 at least 3 times faster than the recipes" 'recipes >= 3 * j4'
target "ztd-audit peak RSS under 64 MiB" 'rss_mib < 64'

report_differs=false
if ${available[0]} && [ -z "${failures[0]}${failures[1]}${failures[3]}" ]; then
  for row in 0 1; do
    if cmp -s "$work/report.$row" "$work/report.3"; then
      printf '%s: same report as the recipes: PASS\n' "${labels[$row]%% ARCHIVE*}"
    else
      printf '%s: same report as the recipes: FAIL (see %s and %s)\n' "${labels[$row]%% ARCHIVE*}" \
        "$work/report.$row" "$work/report.3"
      report_differs=true
    fi
  done
fi

# Ten million findings of 100 configs, in the report and in JSON: each config's findings are
# written when its audit ends, so memory holds one config's at most.
many_failed=false
if ! $smoke && [ "$audit_state" = present ]; then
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

for row in 0 1 2 3; do
  [ -z "${failures[$row]}" ] || exit 1
done
$many_failed && exit 1
if $smoke && $report_differs; then exit 1; fi
exit 0
