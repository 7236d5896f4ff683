#!/usr/bin/env bash
# zlib for WebAssembly, checked with zlib's own test programs from the same source package,
# built with emcc against the library and run under node:
#   tests/web/zlib_test.sh ZLIB_FOLDER WORK_FOLDER
# ZLIB_FOLDER is what web/build-zlib.sh made. example must print its own success lines, and
# minigzip must make gzip files that the machine's gzip reads, and read the ones it makes.
set -u
zlib=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
# emcc's optimizer needs the acorn module, which a node that is not Debian's own does not find.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
node_run=(node --no-experimental-fetch)

passed=0 failed=0
check() { # name condition-status
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
  else
    echo "FAILED: $1"
    failed=$((failed + 1))
  fi
}

cd "$work" || exit 1
rm -rf -- ./*
for program in example minigzip; do
  emcc -O2 -I"$zlib/include" "$zlib/src/test/$program.c" "$zlib/lib/libz.a" -sNODERAWFS=1 \
    -o "$program.js"
  check "$program builds against the library" $?
done

# example runs every part of the library on its own data and exits 1 at the first fault.
"${node_run[@]}" example.js > example.out 2>&1
check "example exits 0" $?
version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"$/\1/p' "$zlib/include/zlib.h")
for line in "zlib version $version =" 'uncompress(): hello, hello!' 'gzread(): hello, hello!' \
  'gzgets() after gzseek:  hello!' 'inflate(): hello, hello!' 'large_inflate(): OK' \
  'after inflateSync(): hello, hello!' 'inflate with dictionary: hello, hello!'; do
  grep -qF -- "$line" example.out
  check "example prints: $line" $?
done
if grep -qi error example.out; then
  check "example prints no error" 1
  cat example.out
fi

# minigzip on files, both ways, against the machine's gzip; data that compresses well and
# data that does not.
seq 1 50000 > text
head -c 200000 /dev/urandom > noise
for data in text noise; do
  cp "$data" "$data.original"
  "${node_run[@]}" minigzip.js "$data"
  check "minigzip compresses $data" $?
  gzip -dc "$data.gz" | cmp -s - "$data.original"
  check "gzip reads what minigzip made of $data" $?
  gzip -9c "$data.original" > "native-$data.gz"
  "${node_run[@]}" minigzip.js -d "native-$data.gz"
  check "minigzip decompresses gzip's $data" $?
  cmp -s "native-$data" "$data.original"
  check "minigzip restores gzip's $data" $?
done
# A gzip stream cut short is an error. (A file that is not gzip at all is read as it is: gzread
# passes such files through by design.)
gzip -9c text.original | head -c 3000 > truncated.gz
"${node_run[@]}" minigzip.js -d truncated.gz 2> truncated.err
[ $? -ne 0 ] && [ -s truncated.err ]
check "minigzip refuses a truncated stream" $?

echo "zlib for WebAssembly: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
