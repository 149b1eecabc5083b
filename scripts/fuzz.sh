#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz (-DQV_FUZZ=ON: only
# the libraries they need) and runs each for the given seconds, starting from
# the seeds in tests/fuzz/corpus/<target>/. What a run discovers collects in
# build-fuzz/corpus/<target>/ and is reused by the next run; an input that
# crashes is written to build-fuzz/crashes/ and fails the script.
#
#   bash scripts/fuzz.sh                 # every target, 30 s each
#   bash scripts/fuzz.sh 3600            # every target, an hour each (two at a time on two cores)
#   bash scripts/fuzz.sh 600 fuzz_simple_html fuzz_rpc_request
#   build-fuzz/fuzz/fuzz_records INPUT   # replay one input
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-30}
if (($#)); then shift; fi
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(fuzz_http_reply fuzz_rpc_request fuzz_wire_json fuzz_records
         fuzz_table_dataset fuzz_hex_bytes fuzz_simple_html fuzz_workbook)
if (($#)); then TARGETS=("$@"); fi

GEN=()
if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
# -O1 with line tables: the usual fuzzing optimisation, and a quicker build.
cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DQV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${TARGETS[@]}"

export QT_QPA_PLATFORM=offscreen
crashes="$BUILD_DIR/crashes"
mkdir -p "$crashes"

# One target; its result line goes to $BUILD_DIR/<target>.result, written
# only when the run passed.
fuzz_one() {
  local t=$1 work="$BUILD_DIR/corpus/$1" log="$BUILD_DIR/$1.log" dict=()
  mkdir -p "$work"
  case $t in
    fuzz_http_reply | fuzz_rpc_request) dict=(-dict=tests/fuzz/http.dict) ;;
    fuzz_wire_json | fuzz_records | fuzz_table_dataset) dict=(-dict=tests/fuzz/json.dict) ;;
    fuzz_simple_html) dict=(-dict=tests/fuzz/html.dict) ;;
    fuzz_workbook) dict=(-dict=tests/fuzz/xlsx.dict) ;;
  esac
  # The first directory receives new inputs; the seeds in the tree are only read.
  if "$BUILD_DIR/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/$t-" "${dict[@]}" \
      "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    local runs cov
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz $t: ${SECONDS_EACH} s, ${runs:-?} inputs, ${cov:-cov: ?}, no crash" >"$BUILD_DIR/$t.result"
  fi
}

# Each target runs on one core: as many at once as there are cores
# (QV_FUZZ_JOBS), so the short runs of the test command take a fraction of
# their sum.
JOBS=${QV_FUZZ_JOBS:-$(nproc)}
running=0
for t in "${TARGETS[@]}"; do
  rm -f "$BUILD_DIR/$t.result"
  if ((running >= JOBS)); then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

failed=()
for t in "${TARGETS[@]}"; do
  if [[ -f "$BUILD_DIR/$t.result" ]]; then
    cat "$BUILD_DIR/$t.result"
  else
    echo "fuzz $t: FAILED (log $BUILD_DIR/$t.log, input in $crashes/)"
    tail -n 60 "$BUILD_DIR/$t.log"
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}"
  exit 1
fi
