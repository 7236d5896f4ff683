#!/usr/bin/env bash
# The README's two commands on a fresh machine: in a view of this machine without the packages
# of the build and tests lines of packages.txt, a fresh clone's ./run demo must print the
# sample's report and its ./run test must pass. The view is an overlay of the root file system
# whose changes go to a tmpfs, all mounted in a mount namespace of this script's own, so that the
# machine itself is left as it was. It needs root, and the network for apt-get in the view; where
# the view cannot be made, it says why and passes.
#   fresh_machine_test.sh [CHECKOUT]    clones the committed HEAD of CHECKOUT (default: this one)
set -euo pipefail
checkout=$(cd "${1:-$(dirname "$0")/..}" && pwd)

skip() {
  echo "fresh-machine check skipped: $*"
  exit 0
}
fail() {
  echo "FAILED: fresh-machine check: $*" >&2
  exit 1
}

# Every mount of the view lives in a namespace that ends with the script, however it ends.
if [ -z "${ZTD_FRESH_VIEW_NAMESPACE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || skip "it needs root to mount the view"
  for tool in dpkg apt-get git chroot unshare mountpoint; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
  done
  unshare --mount --propagation private true 2> /dev/null || skip "no mount namespace can be made here"
  exec env ZTD_FRESH_VIEW_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$checkout"
fi

view=$(mktemp -d -t ztd-fresh.XXXXXX)
root=$view/root
clone=/tmp/ztd-audit-fresh-clone # inside the view
started=$SECONDS

mounted_below_view() { awk -v view="$view" '$2 == view || index($2, view "/") == 1' /proc/mounts; }

cleanup() {
  local status=$? pid point killed=
  trap - EXIT
  # What still runs inside the view was started by this script: end it, each by its id.
  for pid in /proc/[0-9]*; do
    if [ "$(readlink "$pid/root" 2> /dev/null)" = "$root" ]; then
      kill -KILL "${pid#/proc/}" 2> /dev/null && killed=yes
    fi
  done
  [ -z "$killed" ] || sleep 1
  # The machine's own /dev, /dev/pts, /proc and /sys first, then the overlay, then the tmpfs.
  for point in "$root/dev/pts" "$root/dev" "$root/proc" "$root/sys" "$root" "$view"; do
    if mountpoint -q "$point"; then
      umount "$point" || umount --lazy "$point" || true
    fi
  done
  # Never remove a folder that still holds a mount: it could be the machine's /dev or /sys.
  if [ -n "$(mounted_below_view)" ]; then
    echo "fresh-machine check: still mounted, so $view is left in place:" >&2
    mounted_below_view >&2
    status=1
  else
    rm -rf --one-file-system -- "$view"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount -t tmpfs -o mode=0755 ztd-fresh "$view" || skip "a tmpfs cannot be mounted here"
mkdir "$view/upper" "$view/work" "$root"
mount -t overlay ztd-fresh-view -o "lowerdir=/,upperdir=$view/upper,workdir=$view/work" "$root" ||
  skip "an overlay of the root file system cannot be mounted here"
for point in proc dev dev/pts sys; do
  mount --bind "/$point" "$root/$point"
done

# in_view COMMAND...: runs as a newcomer's root shell on that machine would, with no input.
in_view() {
  chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "$@" < /dev/null
}

git clone --quiet "$checkout" "$root$clone"
echo "== a fresh clone of $(git -C "$root$clone" log -1 --format='%h %s')"

# The listed packages go, and with them whatever depends on them, as on a machine that never
# had them; nothing else is touched.
mapfile -t listed < <(bash "$root$clone/run" packages build tests)
present=()
for package in "${listed[@]}"; do
  if in_view dpkg -s "$package" > /dev/null 2>&1; then present+=("$package"); fi
done
removed=()
if [ ${#present[@]} -gt 0 ]; then
  mapfile -t removed < <(in_view apt-get -s purge "${present[@]}" | awk '$1 == "Purg" { print $2 }')
  [ ${#removed[@]} -gt 0 ] || fail "apt-get finds nothing to remove of: ${present[*]}"
  in_view dpkg --purge "${removed[@]}" > "$view/purge.log" 2>&1 ||
    fail "dpkg --purge failed: $(tail -n 20 "$view/purge.log")"
fi
in_view apt-get check > /dev/null || fail "the view's packages are inconsistent after the removal"
for package in "${listed[@]}"; do
  ! in_view dpkg -s "$package" > /dev/null 2>&1 || fail "$package is still installed in the view"
done
echo "== the view lacks ${listed[*]}: ${#removed[@]} packages removed in $((SECONDS - started)) s"

# A newcomer without root is told the one line to run, and nothing is built.
mapfile -t build_packages < <(bash "$root$clone/run" packages build)
advice=$(in_view setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c "cd $clone && ./run demo") &&
  fail "./run demo as nobody went on without its packages"
[ "$advice" = "sudo apt-get install -y ${build_packages[*]}" ] ||
  fail "./run demo as nobody printed \"$advice\", not the sudo line of the build packages"
[ ! -e "$root$clone/build" ] || fail "./run demo as nobody built something"
echo "== ./run demo as another user printed: $advice"

step=$SECONDS
in_view bash -c "cd $clone && ./run demo" | tee "$view/demo.out" || fail "./run demo failed"
report=$(cat "$root$clone/examples/emberoo.expected")
[[ $(cat "$view/demo.out") == *"$report"* ]] || fail "./run demo did not print the sample's report"
echo "== ./run demo printed the sample's report, in $((SECONDS - step)) s"

step=$SECONDS
in_view bash -c "cd $clone && ./run test" || fail "./run test failed"
echo "== ./run test passed, in $((SECONDS - step)) s"
echo "== fresh-machine check passed in $((SECONDS - started)) s; the view held $(du -sh "$view/upper" | cut -f1)"
