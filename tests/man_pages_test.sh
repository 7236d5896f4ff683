#!/usr/bin/env bash
# The manual pages lint clean with groff's warnings all on, and render with man.
#   man_pages_test.sh MAN_FOLDER
set -u
failures=0
for page in "$1"/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    printf 'FAILED: %s\n%s\n' "$page" "$warnings"
    failures=$((failures + 1))
  fi
  if ! MANWIDTH=80 man -l "$page" 2> /dev/null | grep -q "EXIT STATUS"; then
    printf 'FAILED: %s does not render\n' "$page"
    failures=$((failures + 1))
  fi
done
if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
