#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
GEN=()
if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 300

# --- Fuzzing (libFuzzer, clang; its own build in build-fuzz) ---
# A short run of every fuzz target from its seeds in tests/fuzz/corpus/; a
# crash or a broken property fails the tests. QV_FUZZ_SECONDS sets the time
# per target (0 skips); scripts/fuzz.sh SECONDS is the long run.
QV_FUZZ_SECONDS=${QV_FUZZ_SECONDS:-30}
if ((QV_FUZZ_SECONDS > 0)); then
  bash scripts/fuzz.sh "$QV_FUZZ_SECONDS"
fi

# --- Address and undefined-behaviour sanitizers (their own build in build-asan) ---
# The whole suite again under ASan+UBSan, a second full build. QV_ASAN=1 turns
# it on; scripts/sanitize.sh address,undefined runs it alone.
if [[ ${QV_ASAN:-0} == 1 ]]; then
  bash scripts/sanitize.sh address,undefined
fi
