#!/usr/bin/env bash
# Runs the whole test suite ROUNDS times while every core is kept busy, to
# catch tests that pass only on an idle machine: a fixed wait, a short bound,
# a log read before its line has arrived.
#   scripts/stress-tests.sh ROUNDS
# Uses the normal build (BUILD_DIR, default build) as it is; makes it only
# when there is none. Each round's output is kept in $BUILD_DIR/stress/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:?usage: scripts/stress-tests.sh ROUNDS}
BUILD_DIR=${BUILD_DIR:-build}
CORES=$(nproc)

# The same configuration as scripts/test.sh, so that the suite under stress
# is the one that runs everywhere else.
if [[ ! -f $BUILD_DIR/CTestTestfile.cmake ]]; then
  GEN=()
  if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
  cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQV_WERROR=ON
  cmake --build "$BUILD_DIR" -j"$CORES"
fi

# One busy loop per core: the tests then wait for the processor the way they
# do on a loaded build machine. The loops go when the script does, however
# it ends.
LOAD=()
trap 'kill "${LOAD[@]}" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < CORES; i++)); do
  (while :; do :; done) &
  LOAD+=($!)
done

export QT_QPA_PLATFORM=offscreen
LOGS=$BUILD_DIR/stress
mkdir -p "$LOGS"
FAILED_LIST=$BUILD_DIR/Testing/Temporary/LastTestsFailed.log
declare -A CAUGHT # test -> the rounds it failed in
passed=0
start=$SECONDS
for ((round = 1; round <= ROUNDS; round++)); do
  log=$LOGS/round-$round.log
  # ctest leaves the list of an earlier failing run when this one passes.
  rm -f "$FAILED_LIST"
  t0=$SECONDS
  if ctest --test-dir "$BUILD_DIR" -j"$CORES" --output-on-failure --timeout 300 >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "round $round/$ROUNDS passed in $((SECONDS - t0)) s"
    continue
  fi
  echo "round $round/$ROUNDS FAILED in $((SECONDS - t0)) s ($log):"
  if [[ ! -s $FAILED_LIST ]]; then
    echo "  ctest itself failed"
    CAUGHT[ctest]+=" $round"
    continue
  fi
  # One "N:name" a line, a test being one GoogleTest case.
  while IFS=: read -r _ name; do
    CAUGHT[$name]+=" $round"
    echo "  $name"
  done <"$FAILED_LIST"
done

elapsed=$((SECONDS - start))
echo "summary: $passed of $ROUNDS rounds passed in $((elapsed / 60)) min $((elapsed % 60)) s on $CORES busy cores"
for name in "${!CAUGHT[@]}"; do
  echo "  $name failed in round(s)${CAUGHT[$name]}"
done
((passed == ROUNDS))
