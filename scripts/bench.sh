#!/usr/bin/env bash
# Builds the benchmarks in Release, runs every suite with its references in
# the same run and prints their medians, then one summary table of figures,
# references and budgets (scripts/benchsummary.py). Extra arguments go to
# every suite, e.g. --benchmark_filter=BM_SearchStock.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-release}
SUITES=(bench_codec bench_grid bench_serverquery bench_searchstages bench_roundtrip
        bench_responsiveness bench_startup bench_quickorder)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${SUITES[@]}"
RESULTS="$BUILD_DIR/bench-results"
rm -rf "$RESULTS"
mkdir -p "$RESULTS"
# bench_searchstages seeds the 600,000-item catalogue bench_responsiveness uses.
for name in "${SUITES[@]}"; do
  b="$BUILD_DIR/bench/$name"
  [[ -x "$b" ]] || continue
  echo "== $name"
  # The client keeps the remembered password in a Secret Service.
  launcher=()
  if [[ $name == bench_startup ]]; then launcher=(sh tests/common/with-keyring.sh); fi
  "${launcher[@]}" "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$RESULTS/$name.json" --benchmark_out_format=json "$@" ||
    echo "$name failed (exit $?)"
done
python3 scripts/benchsummary.py "$RESULTS"
