#!/usr/bin/env bash
# scripts/setup with a cache of its own and a stand-in apt-get: a failed
# step stops the run, says what failed and leaves no mark; a successful one
# marks its result; runs sharing a cache take turns.
# Usage: setup_test.sh PATH-OF-SETUP
set -uo pipefail

setup=$1
work=$(mktemp -d)
holder_pid=
cleanup() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

check() {
  if eval "$2"; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}

# apt-get source PKG=VER: unpacks a folder, or fails the way apt does.
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<'APT'
#!/bin/sh
if [ "$FAKE_APT" = fail ]; then
  echo "E: Unable to find a source package for $3" >&2
  exit 100
fi
mkdir "${3%%=*}-source"
APT
chmod +x "$work/bin/apt-get"

# Runs a piece of bash with the script's steps defined, as the builds call them.
run_steps() {
  PATH="$work/bin:$PATH" GAMELIST_CACHE="$work/cache" bash -c "source \"\$1\"; $1" _ "$setup"
}

# A failed fetch, inside the command substitution the builds use.
out=$(FAKE_APT=fail run_steps 'src=$(fetch_source zlib 1:1.2.13) && echo "went on with $src"' 2>&1)
status=$?
check "a failed fetch stops the run" '[ "$status" -ne 0 ]'
check "it names the step" 'grep -q "cannot fetch the zlib 1:1.2.13 source package" <<<"$out"'
check "it says why" 'grep -q "Unable to find a source package for zlib=1:1.2.13" <<<"$out"'
check "nothing runs after it" '! grep -q "went on" <<<"$out"'
check "it leaves no mark" '[ ! -e "$work/cache/src/zlib-1_1.2.13" ]'

# The next run fetches again and marks its result.
out=$(FAKE_APT=ok run_steps 'src=$(fetch_source zlib 1:1.2.13) && echo "source: $src"' 2>&1)
status=$?
check "a later fetch succeeds" '[ "$status" -eq 0 ]'
check "it gives the unpacked folder" 'grep -qx "source: $work/cache/src/zlib-1_1.2.13/zlib-source" <<<"$out"'
check "it marks the fetch done" '[ -f "$work/cache/src/zlib-1_1.2.13/.done" ]'

# Any other failing command is named with its line.
out=$(run_steps 'false_step() { false; }; false_step; echo "went on"' 2>&1)
check "another failure is named" 'grep -q "setup: failed (status 1) at line .*: false" <<<"$out"'
check "nothing runs after it either" '! grep -q "went on" <<<"$out"'

# While one run holds the cache's lock, another waits for it.
mkdir -p "$work/cache"
exec 8>"$work/cache/setup.lock"
flock 8
run_steps 'lock_cache; echo "locked"' >"$work/second.out" 2>&1 &
holder_pid=$!
for _ in $(seq 300); do
  grep -q "waiting for another setup run" "$work/second.out" && break
  sleep 0.1
done
check "a second run waits for the lock" 'grep -q "waiting for another setup run using $work/cache" "$work/second.out"'
check "it does not go on while the lock is held" '! grep -q locked "$work/second.out"'
flock -u 8
exec 8>&-
wait "$holder_pid"
holder_pid=
check "it goes on once the lock is free" 'grep -qx locked "$work/second.out"'

[ "$failures" -eq 0 ]
