#!/usr/bin/env bash
# Times ztd-audit on a folder of many small archives against one process per archive:
#   many_archives_benchmark.sh BIN_FOLDER WORK_FOLDER [COUNT [RUNS]]
# BIN_FOLDER holds make_archive, time_command, inflate_floor and ztd-audit. COUNT archives (300
# by default) of about 300 members and 5 MB each are made with make_archive, each of an animal
# of its own, so that they share no path. Three commands then run RUNS times each (5 by
# default), round robin, after a warm-up run of each: `ztd-audit FOLDER` on every hardware
# thread; one `ztd-audit -j 1 ARCHIVE` per archive, as many at once as there are hardware
# threads (xargs -P); and the same with inflate_floor, which only inflates every member. The
# table gives each one's median wall time, the spread of its times and the largest resident
# set of one of its processes, and the folder run's median over the others'. Exits 0 whatever
# the figures; 1 when a command could not run or ended with a failure, 2 on a usage error.
set -u
export LC_ALL=C

fail() { # message...
  printf 'many_archives_benchmark.sh: %s\n' "$*" >&2
  exit 1
}

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
  echo 'usage: many_archives_benchmark.sh BIN_FOLDER WORK_FOLDER [COUNT [RUNS]]' >&2
  exit 2
fi
bin=$(cd -- "$1" 2> /dev/null && pwd) || fail "no folder $1"
work=$2
count=${3:-300}
runs=${4:-5}
for number in "$count" "$runs"; do
  case $number in
    '' | *[!0-9]* | 0) echo "many_archives_benchmark.sh: COUNT and RUNS must be positive numbers" >&2; exit 2 ;;
  esac
done
for tool in make_archive time_command inflate_floor ztd-audit; do
  [ -x "$bin/$tool" ] || fail "$bin/$tool is missing: build this project first"
done
command -v xargs > /dev/null || fail "xargs is missing; the Debian package findutils brings it"
mkdir -p -- "$work" || fail "cannot make $work"
work=$(cd -- "$work" && pwd)
threads=$(getconf _NPROCESSORS_ONLN 2> /dev/null || echo 1)

folder=$work/many
rm -rf -- "$folder"
mkdir -p -- "$folder" || fail "cannot make $folder"
for ((i = 1; i <= count; ++i)); do
  name=$(printf 'a%05d' "$i")
  "$bin/make_archive" realistic "$folder/$name.ztd" --medium --seed "$i" --animal "$name" ||
    fail "make_archive failed"
done
printf 'many_archives_benchmark.sh: %s archives, %s bytes, %s hardware threads\n' "$count" \
  "$(du -sb -- "$folder" | cut -f1)" "$threads"

names=(folder processes inflate)
commands=(
  "$bin/ztd-audit $folder"
  "find $folder -name '*.ztd' -print0 | xargs -0 -P $threads -n 1 $bin/ztd-audit -j 1"
  "find $folder -name '*.ztd' -print0 | xargs -0 -P $threads -n 1 $bin/inflate_floor"
)
declare -A times rss
for ((run = 0; run <= runs; ++run)); do
  for k in "${!names[@]}"; do
    read -r seconds peak status < <("$bin/time_command" /dev/null sh -c "${commands[$k]}" \
      2> /dev/null) || fail "time_command failed"
    [ "$status" = 0 ] || fail "${names[$k]} ended with $status: ${commands[$k]}"
    [ "$run" = 0 ] && continue # the warm-up
    times[$k]="${times[$k]-} $seconds"
    [ "${rss[$k]-0}" -ge "$peak" ] || rss[$k]=$peak
  done
done

median() { # numbers...
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
spread() { # numbers...
  printf '%s\n' "$@" | sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END { print low "-" high }'
}
printf '%-10s %9s %15s %12s %10s\n' command median spread 'peak RSS KiB' 'folder/it'
folder_median=$(median ${times[0]})
for k in "${!names[@]}"; do
  m=$(median ${times[$k]})
  printf '%-10s %9s %15s %12s %10s\n' "${names[$k]}" "$m" "$(spread ${times[$k]})" "${rss[$k]}" \
    "$(awk -v a="$folder_median" -v b="$m" 'BEGIN { printf "%.2f", a / b }')"
done
