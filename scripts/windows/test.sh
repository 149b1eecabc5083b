#!/usr/bin/env bash
# Runs the Windows test programs of the cross build under Wine, offscreen.
# The development server is Linux only: a broker on the Linux side
# (qv-devserver-broker of the Linux build) starts one per test fixture, and
# the Windows tests find it through QV_DEVSERVER_BROKER. Prints what each
# machine fact returns under Wine, the programs left out and why, and the
# counts; fails when a test fails.
#   BUILD_DIR        the Windows build (default build-win)
#   LINUX_BUILD_DIR  the Linux build with the dev server (default build)
#   QV_MINGW_QT      as for build.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-win}")
LINUX_BUILD_DIR=$(realpath -m "${LINUX_BUILD_DIR:-build}")
export WINEPREFIX=${WINEPREFIX:-$BUILD_DIR/wine}
source scripts/windows/wineenv.sh
[[ -x $WINE ]] || { echo "wine64 missing (Debian: wine64)" >&2; exit 1; }

# --- The Linux side: the dev server and its broker ---
if [[ ! -f $LINUX_BUILD_DIR/CMakeCache.txt ]]; then
  GEN=()
  if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
  cmake -S . -B "$LINUX_BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQV_WERROR=ON >/dev/null
fi
nice cmake --build "$LINUX_BUILD_DIR" -j"$(nproc)" --target quorvel-devserver qv-devserver-broker

# Qt's Turkish catalogue beside the test programs, where the installed
# client has it.
mkdir -p "$BUILD_DIR/tests/translations"
cp /usr/share/qt6/translations/qtbase_tr.qm "$BUILD_DIR/tests/translations/"

# --- Wine: the build's own prefix; the programs find Qt from its prefix ---
qv_wine_prefix
export WINEPATH=$QV_WINEPATH
export QT_PLUGIN_PATH=$QV_WINE_QT_PLUGIN_PATH
export QT_QPA_PLATFORM=offscreen

results=$BUILD_DIR/wine-results
rm -rf "$results" && mkdir -p "$results"
broker_log=$results/broker.log
"$LINUX_BUILD_DIR/tests/qv-devserver-broker" >"$broker_log" 2>&1 &
broker=$!
trap 'kill $broker 2>/dev/null; wait $broker 2>/dev/null || true; qv_wineserver_stop' EXIT
for _ in $(seq 300); do
  grep -q '^broker on ' "$broker_log" && break
  kill -0 $broker 2>/dev/null || { cat "$broker_log"; exit 1; }
  sleep 0.1
done
export QV_DEVSERVER_BROKER=$(sed -n 's/^broker on //p' "$broker_log" | head -n1)
[[ -n $QV_DEVSERVER_BROKER ]] || { echo "the dev server broker did not start" >&2; exit 1; }

echo "== machine facts under Wine"
"$WINE" "$BUILD_DIR/tools/qv-machineid.exe" --facts 2>/dev/null | tr -d '\r'

echo "== test programs left out on Windows"
sed 's/^/   /' "$BUILD_DIR/wine-excluded.txt"

programs_file=$results/programs.txt
cp "$BUILD_DIR/wine-tests.txt" "$programs_file"

echo "== Windows tests under Wine"
passed=0 failed=0 programs=0
failed_programs=()
while read -r name; do
  exe=$BUILD_DIR/tests/$name.exe
  programs=$((programs + 1))
  xml=$results/$name.xml
  start=$SECONDS
  set +e
  (cd "$results" && timeout 900 "$WINE" "$exe" --gtest_output="xml:$(winpath "$xml")" \
    >"$results/$name.log" 2>&1 </dev/null)
  rc=$?
  set -e
  tests=0 fails=0
  if [[ -f $xml ]]; then
    tests=$(sed -n 's/.*<testsuites tests="\([0-9]*\)".*/\1/p' "$xml" | head -n1)
    fails=$(sed -n 's/.*<testsuites [^>]*failures="\([0-9]*\)".*/\1/p' "$xml" | head -n1)
  fi
  if [[ $rc -ne 0 || ! -f $xml ]]; then
    failed_programs+=("$name")
    ((fails > 0)) || fails=1
    printf '   %-40s FAILED (exit %s, %s s)\n' "$name" "$rc" $((SECONDS - start))
    grep -E '^\[  FAILED  \]|Failure|error' "$results/$name.log" | head -n 20 | sed 's/^/      /'
  else
    printf '   %-40s %3s passed (%s s)\n' "$name" "$tests" $((SECONDS - start))
  fi
  passed=$((passed + tests - fails))
  failed=$((failed + fails))
done <"$programs_file"
excluded=$(grep -c . "$BUILD_DIR/wine-excluded.txt" || true)
echo "Wine tests: $programs programs, $passed test cases passed, $failed failed;" \
  "$excluded programs left out (listed above)"
if ((${#failed_programs[@]})); then
  echo "Failed under Wine: ${failed_programs[*]} (logs in $results)"
  exit 1
fi
