#!/usr/bin/env bash
# Times refaudit and tintaudit of this build against those of a baseline build on listings of
# every shape: 0, 50 and 90% of the lines repeating an earlier name or checksum, 0, 50 and 100%
# of the lookups finding nothing, short and long names (18 cells), N lines per input:
#   shape_matrix.sh [--smoke] BIN_FOLDER BASE_BIN_FOLDER WORK_FOLDER [N] [PAIRS] [CELLS]
# BIN_FOLDER holds this build's refaudit, tintaudit, make_shape and time_command;
# BASE_BIN_FOLDER the baseline's refaudit and tintaudit, which take the same arguments. N is
# 1000000 by default, PAIRS 9. CELLS picks cells by a pattern over their names, DUP/MISS/NAMES
# (50/100/short, say; a shell pattern such as '90/*/long'), all of them by default.
#
# In each cell both builds run once, their outputs are compared byte for byte, and then they
# run in turn, this build first, PAIRS times each, their output going to /dev/null. The ratio
# is this build's time over the baseline's, pair by pair, and the row gives its median and
# range; a cell whose median ratio lies between 0.95 and 1.10 gets PAIRS pairs more, so that
# the figures near the 5% line stand on more runs. Times are wall seconds of the whole process.
# SHAPE_PIN=CPU runs every command on that processor (taskset). --smoke runs every cell once
# on 1,000 lines and checks only that the outputs are equal. Exits 0 when every cell's outputs
# are equal, 1 when they differ or a command failed, 2 on a usage error.
set -u
export LC_ALL=C

fail() { # message...
  printf 'shape_matrix.sh: %s\n' "$*" >&2
  exit 1
}

usage='usage: shape_matrix.sh [--smoke] BIN_FOLDER BASE_BIN_FOLDER WORK_FOLDER [N] [PAIRS] [CELLS]'
smoke=false
if [ "${1-}" = --smoke ]; then
  smoke=true
  shift
fi
if [ $# -lt 3 ] || [ $# -gt 6 ]; then
  echo "$usage" >&2
  exit 2
fi
bin=$(cd -- "$1" 2> /dev/null && pwd) || fail "no folder $1"
base=$(cd -- "$2" 2> /dev/null && pwd) || fail "no folder $2"
work=$3
n=${4:-1000000}
pairs=${5:-9}
cells=${6:-*}
$smoke && n=${4:-1000} && pairs=0
for value in "$n" "$pairs"; do
  case $value in
    '' | *[!0-9]*) echo "shape_matrix.sh: N and PAIRS must be numbers" >&2; exit 2 ;;
  esac
done
for tool in refaudit tintaudit make_shape time_command; do
  [ -x "$bin/$tool" ] || fail "$bin/$tool is missing: build this project first"
done
for tool in refaudit tintaudit; do
  [ -x "$base/$tool" ] || fail "$base/$tool is missing: build the baseline first"
done
pin=()
if [ -n "${SHAPE_PIN-}" ]; then
  command -v taskset > /dev/null || fail "SHAPE_PIN needs taskset (Debian's util-linux)"
  pin=(taskset -c "$SHAPE_PIN")
fi
mkdir -p -- "$work" || fail "cannot make $work"
work=$(cd -- "$work" && pwd)

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Seconds of one run of the command, its output going to OUTPUT.
seconds_of() { # OUTPUT COMMAND...
  local output=$1 measure seconds status
  shift
  measure=$("${pin[@]}" "$bin/time_command" "$output" "$@") || fail "cannot time $1"
  read -r seconds _ status <<< "$measure"
  [ "$status" = 0 ] || fail "$1 ended with status $status"
  printf '%s\n' "$seconds"
}

# Times the program of both builds on the files in `dir`: `pairs` pairs into times.new and
# times.base, one line each.
time_pairs() { # PROGRAM DIR PAIRS FILE...
  local program=$1 dir=$2 count=$3 i
  shift 3
  for ((i = 0; i < count; ++i)); do
    seconds_of /dev/null "$bin/$program" "$@" >> "$dir/times.new"
    seconds_of /dev/null "$base/$program" "$@" >> "$dir/times.base"
  done
}

unequal=0
printf '| program | duplicates %% | missing %% | names | pairs | base median s | new median s |'
printf ' ratio (median of pairs) | ratio range | outputs equal |\n'
printf '|---|---|---|---|---|---|---|---|---|---|\n'
for names in short long; do
  for duplicates in 0 50 90; do
    for missing in 0 50 100; do
      cell=$duplicates/$missing/$names
      # shellcheck disable=SC2254 # CELLS is a pattern
      case $cell in $cells) ;; *) continue ;; esac
      for program in refaudit tintaudit; do
        dir=$work/$program-$duplicates-$missing-$names
        mkdir -p -- "$dir" || fail "cannot make $dir"
        "$bin/make_shape" "$program" "$dir" "$n" "$duplicates" "$missing" "$names" ||
          fail "make_shape failed for $cell"
        if [ "$program" = refaudit ]; then
          files=("$dir/media" "$dir/txt" "$dir/saved" "$dir/lion.uca")
        else
          files=("$dir/pal" "$dir/dir1" "$dir/pals")
        fi
        # The first runs read the files into the page cache, and their outputs are compared.
        seconds_of "$dir/out.new" "$bin/$program" "${files[@]}" > /dev/null
        seconds_of "$dir/out.base" "$base/$program" "${files[@]}" > /dev/null
        equal=yes
        if ! cmp -s -- "$dir/out.new" "$dir/out.base"; then
          equal=no
          unequal=1
        fi
        rm -f -- "$dir/times.new" "$dir/times.base"
        if [ "$pairs" -eq 0 ]; then
          printf '| %s | %s | %s | %s | 0 | | | | | %s |\n' "$program" "$duplicates" "$missing" \
            "$names" "$equal"
          rm -rf -- "$dir"
          continue
        fi
        time_pairs "$program" "$dir" "$pairs" "${files[@]}"
        ratios() { paste -d ' ' "$dir/times.new" "$dir/times.base" | awk '{ print $1 / $2 }'; }
        ratio=$(ratios | median)
        if awk -v r="$ratio" 'BEGIN { exit !(r > 0.95 && r < 1.10) }'; then
          time_pairs "$program" "$dir" "$pairs" "${files[@]}"
          ratio=$(ratios | median)
        fi
        range=$(ratios | sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END {
          printf "%.3f-%.3f", low, high }')
        printf '| %s | %s | %s | %s | %s | %.3f | %.3f | %.3f | %s | %s |\n' "$program" \
          "$duplicates" "$missing" "$names" "$(wc -l < "$dir/times.new")" \
          "$(median < "$dir/times.base")" "$(median < "$dir/times.new")" "$ratio" "$range" "$equal"
        # The inputs of a cell at 10^6 long names take about half a GB.
        rm -rf -- "$dir"
      done
    done
  done
done
exit "$unequal"
