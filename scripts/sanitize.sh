#!/usr/bin/env bash
# Builds everything under sanitizers into a build directory of its own and
# runs the whole test suite there:
#   bash scripts/sanitize.sh address,undefined   # build-asan (CI runs this)
#   bash scripts/sanitize.sh thread              # build-tsan (scripts/tsan.sh)
# Further arguments go to ctest (e.g. -R platform_). Suppressions of what the
# uninstrumented system libraries report are in tests/sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
KIND=${1:?"usage: sanitize.sh address,undefined|thread [ctest arguments]"}
shift
case "$KIND" in
  thread) DEFAULT_DIR=build-tsan ;;
  *) DEFAULT_DIR=build-asan ;;
esac
BUILD_DIR=${SAN_BUILD_DIR:-$DEFAULT_DIR}
GEN=()
if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
# Line tables only keep the instrumented build quicker; the reports still
# name file and line. ASan builds unoptimised: a third less compile time for
# a suite that mostly waits on sockets and events. TSan needs -O1 to run at
# a usable speed.
case "$KIND" in
  thread) OPT=-O1 ;;
  *) OPT=-O0 ;;
esac
cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$OPT -g1 -DNDEBUG" -DQV_WERROR=ON \
  -DQV_SANITIZE="$KIND" -DQV_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# LeakSanitizer stops the process's threads with ptrace at exit; where a
# container refuses that it fails every test. A one-line program tells first,
# and then only the leak check goes off, with a note.
if [[ $KIND == *address* ]]; then
  probe=$(mktemp -d)
  echo 'int main() { return 0; }' >"$probe/p.cpp"
  if c++ -fsanitize=address "$probe/p.cpp" -o "$probe/p" 2>/dev/null \
      && ! ASAN_OPTIONS=detect_leaks=1 "$probe/p" 2>"$probe/err" \
      && grep -q LeakSanitizer "$probe/err"; then
    echo "LeakSanitizer cannot run on this machine (ptrace refused): leak checks are off"
    export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  fi
  rm -rf "$probe"
fi
# Instrumented code runs several times slower; the timeout follows.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 900 "$@"
