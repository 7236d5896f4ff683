#!/usr/bin/env bash
# The WebAssembly tool chain and the browser tests, each step timed: zlib for WebAssembly from
# Debian's source package and zlib's own checks of it, the web preset's build, its programs
# under node against the native ones, and the browser tests in Debian's Chromium, ztd-audit's
# page among them.
#   tests/web_toolchain_test.sh NATIVE_BUILD
# NATIVE_BUILD is a native build folder with bin/refaudit, bin/tintaudit, bin/ztd-audit,
# bin/make_archive and examples/emberoo.ztd (the test preset's build/ci, say). The Debian
# packages of packages.txt's page line are installed first, as ./run installs them.
set -euo pipefail
cd "$(dirname "$0")/.."
native_build=$(cd "${1:?usage: $0 NATIVE_BUILD}" && pwd)

step_times=()
step() { # NAME COMMAND...
  local name=$1 start end
  shift
  echo "== web: $name"
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  step_times+=("$(awk -v a="$start" -v b="$end" -v n="$name" 'BEGIN { printf "%6.1f s  %s", b - a, n }')")
}

step "Debian packages" ./run install page
step "zlib for WebAssembly" bash web/build-zlib.sh build/web-zlib
step "zlib's own checks under node" bash tests/web/zlib_test.sh build/web-zlib build/web-test/zlib
step "web preset: configure" cmake --preset web
step "web preset: build" cmake --build --preset web
step "programs under node against the native ones" bash tests/web/node_programs_test.sh \
  build/web/bin "$native_build/bin" "$native_build/examples/emberoo.ztd" build/web-test/sample
step "browser tests: npm ci" bash tests/browser/install.sh
run_browser_tests() {
  (cd tests/browser &&
    ZTD_REFAUDIT_PAGE="$PWD/../../build/web/page/refaudit.html" \
      ZTD_WEB_SAMPLE="$PWD/../../build/web-test/sample" node --test)
}
step "browser tests" run_browser_tests
# ztd-audit's page against the native program; its screenshots go to build/browser-artifacts/,
# which CI keeps.
step "ztd-audit's page in a browser" env ZTD_BROWSER_TESTS=required \
  ZTD_AUDIT_PAGE="$PWD/build/web/ztd-audit.html" \
  ZTD_BROWSER_ARTIFACTS="$PWD/build/browser-artifacts" bash tests/ztd_audit_test.sh \
  page_in_browser "$native_build/bin" "$native_build/examples/emberoo.ztd" "$PWD/examples" \
  "$native_build/bin"

echo "== web: times"
printf '%s\n' "${step_times[@]}"
