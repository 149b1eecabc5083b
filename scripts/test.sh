#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short run of every fuzz target, then the
# Windows cross build with its tests under Wine and the installer.
#   QV_ASAN=0          skips the sanitizer build
#   QV_FUZZ_SECONDS=0  skips the fuzz runs
#   QV_WINDOWS=0       skips the Windows step
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
GEN=()
if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
# Line tables only (-g1): enough for a failing test's backtrace, and a third
# less compile time than full debug information.
cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQV_WERROR=ON
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 300

# --- Address and undefined-behaviour sanitizers (their own build in build-asan) ---
# The whole suite again, instrumented; scripts/sanitize.sh address,undefined
# runs it alone.
if [[ ${QV_ASAN:-1} != 0 ]]; then
  bash scripts/sanitize.sh address,undefined
fi

# --- Fuzzing (libFuzzer, clang; its own build in build-fuzz) ---
# A short run of every fuzz target from its seeds in tests/fuzz/corpus/; a
# crash or a broken property fails the tests. QV_FUZZ_SECONDS sets the time
# per target; scripts/fuzz.sh SECONDS is the long run.
QV_FUZZ_SECONDS=${QV_FUZZ_SECONDS:-30}
if ((QV_FUZZ_SECONDS > 0)); then
  bash scripts/fuzz.sh "$QV_FUZZ_SECONDS"
fi

# --- Windows (MinGW-w64 cross build in build-win, tests under Wine, installer) ---
# Runs when the cross toolchain is present and says so plainly when not.
LINUX_BUILD_DIR="$BUILD_DIR" BUILD_DIR="${QV_WINDOWS_BUILD_DIR:-build-win}" bash scripts/windows/ci.sh
