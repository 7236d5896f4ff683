#!/usr/bin/env bash
# The set-up of the README's two commands: ./run installs the lines of packages.txt that its
# command needs, as root with apt-get and otherwise by printing the sudo line and building
# nothing; the README's apt-get line names the build and tests packages; .ci/run installs
# through ./run alone. ./run runs here on a packages.txt of made-up names, against stand-ins
# for dpkg, apt-get, id and cmake that log what they are asked.
#   setup_test.sh SOURCE_FOLDER
set -u
source=$1
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
failures=0
expect_eq() { # what expected actual
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

project=$scratch/project stubs=$scratch/stubs
mkdir "$project" "$stubs"
cp "$source/run" "$project/run"
cat > "$project/packages.txt" << 'EOF'
# build: not-a-package, in a comment
build: alpha beta
tests: gamma  delta
ci: epsilon
EOF
# dpkg -s NAME: installed when NAME is in STUB_INSTALLED, removed with only its configuration
# kept when in STUB_CONFIG_FILES, otherwise unknown.
cat > "$stubs/dpkg" << 'EOF'
#!/usr/bin/env bash
[ "$1" = -s ] || exit 2
case " $STUB_INSTALLED " in *" $2 "*) printf 'Package: %s\nStatus: install ok installed\n' "$2" && exit 0 ;; esac
case " $STUB_CONFIG_FILES " in *" $2 "*) printf 'Package: %s\nStatus: deinstall ok config-files\n' "$2" && exit 0 ;; esac
echo "dpkg-query: package '$2' is not installed and no information is available" >&2
exit 1
EOF
cat > "$stubs/apt-get" << 'EOF'
#!/usr/bin/env bash
if [ "$1" = install ]; then echo "DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} apt-get $*"; else echo "apt-get $*"; fi >> "$STUB_LOG"
[ "$1" != install ] || [ -z "$STUB_INSTALL_FAILS" ] || exit 100
EOF
printf '#!/usr/bin/env bash\necho "cmake $*" >> "$STUB_LOG"\n' > "$stubs/cmake"
printf '#!/usr/bin/env bash\n[ "$1" = -u ] && echo "$STUB_UID"\n' > "$stubs/id"
chmod +x "$stubs"/*

# one_case WHAT UID INSTALLED CONFIG_FILES INSTALL_FAILS CODE LOG STDOUT_LINE -- ARGS...: runs
# ./run ARGS with those stand-ins; LOG is what they were asked, one call per ';'; STDOUT_LINE,
# when not empty, a line that standard output must hold.
one_case() {
  local what=$1 uid=$2 installed=$3 config_files=$4 install_fails=$5 code=$6 log=$7 line=$8
  shift 9
  : > "$scratch/log"
  STUB_LOG=$scratch/log STUB_UID=$uid STUB_INSTALLED=$installed STUB_CONFIG_FILES=$config_files \
    STUB_INSTALL_FAILS=$install_fails PATH="$stubs:$PATH" env -u DEBIAN_FRONTEND "$project/run" "$@" \
    > "$scratch/out" 2> "$scratch/err" < /dev/null
  expect_eq "$what: exit code" "$code" "$?"
  expect_eq "$what: calls" "$(tr ';' '\n' <<< "$log" | sed '/^$/d')" "$(cat "$scratch/log")"
  if [ -n "$line" ] && ! grep -qxF -- "$line" "$scratch/out"; then
    printf 'FAILED: %s: no line "%s" in standard output:\n' "$what" "$line"
    cat "$scratch/out" "$scratch/err"
    failures=$((failures + 1))
  fi
}

update='apt-get update'
get='DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends'
one_case "demo, as root on a bare machine" 0 "" "" "" 0 \
  "$update;$get alpha beta;cmake --workflow --preset demo" "" -- demo
one_case "test, as root, some there" 0 "beta" "gamma" "" 0 \
  "$update;$get alpha gamma delta;cmake --workflow --preset test" "" -- test
one_case "test, everything there" 0 "alpha beta gamma delta" "" "" 0 \
  "cmake --workflow --preset test" "" -- test
one_case "test, not root" 1000 "alpha" "" "" 1 \
  "" "sudo apt-get install -y beta gamma delta" -- test
one_case "demo, apt-get fails" 0 "" "" yes 100 \
  "$update;$get alpha beta" "" -- demo
one_case "install of one purpose" 0 "" "" "" 0 \
  "$update;$get epsilon" "" -- install ci
one_case "install of a purpose not in the file" 0 "" "" "" 2 "" "" -- install nosuch
one_case "a verb that does not exist" 0 "" "" "" 2 "" "" -- build
one_case "demo with an operand" 0 "" "" "" 2 "" "" -- demo extra
one_case "packages of two purposes" 1000 "" "" "" 0 "" "delta" -- packages build tests
expect_eq "packages of two purposes, in order" "alpha beta gamma delta" "$(paste -sd ' ' "$scratch/out")"

# The README's first code block is the two commands; its one apt-get line is what ./run would
# print on a machine without any package of the build and tests lines.
readme=$source/README.md
expect_eq "README: the first code block" "./run demo
./run test" "$(awk '/^```/ { if (open) exit; open = 1; next } open' "$readme" | sed 's/ *#.*//')"
mapfile -t wanted < <("$source/run" packages build tests)
expect_eq "README: the apt-get line" "sudo apt-get install -y ${wanted[*]}" \
  "$(grep '^sudo apt-get install' "$readme")"

# CI installs what a newcomer installs, then its extras, all from packages.txt.
ci_commands=$(grep -v '^ *#' "$source/.ci/run")
expect_eq ".ci/run: no package manager of its own" "" "$(grep -nE 'apt-get|apt |dpkg' <<< "$ci_commands")"
expect_eq ".ci/run: the README's test command and the extras" "./run test
./run install ci windows" "$(grep '^\./run ' <<< "$ci_commands")"

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
