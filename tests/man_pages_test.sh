#!/usr/bin/env bash
# The configured manual pages: each of the three is there, carries the project's version in its
# .TH line with nothing left unfilled, lints clean with groff's warnings all on, and renders
# with man.
#   man_pages_test.sh CONFIGURED_MAN_FOLDER VERSION
set -u
folder=$1
version=$2
date='[0-9]{4}-[0-9]{2}-[0-9]{2}'
failures=0
fail() {
  printf 'FAILED: %s\n' "$1"
  failures=$((failures + 1))
}
for name in refaudit tintaudit ztd-audit; do
  page=$folder/$name.1
  if [ ! -f "$page" ]; then
    fail "$page is missing"
    continue
  fi
  title=${name^^}
  header=$(head -n 1 "$page")
  if ! [[ $header =~ ^\.TH\ $title\ 1\ $date\ (.*)$ &&
    ${BASH_REMATCH[1]} == "\"ztd-audit $version\" \"User Commands\"" ]]; then
    fail "$page: .TH line is not for version $version: $header"
  fi
  if grep -n '@[A-Za-z_]*@' "$page"; then
    fail "$page: a variable was not filled in"
  fi
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    fail "$page: groff warns"
    printf '%s\n' "$warnings"
  fi
  if ! MANWIDTH=80 man -l "$page" 2> /dev/null | grep -q "EXIT STATUS"; then
    fail "$page does not render"
  fi
done
if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
