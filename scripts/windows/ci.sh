#!/usr/bin/env bash
# The Windows step of the test command: the cross build, its tests under
# Wine and the installer, when the tools are here; otherwise it says what is
# missing and does nothing (exit 0).
#   QV_WINDOWS=0  skips the step
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/qtprefix.sh
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)

if [[ ${QV_WINDOWS:-1} == 0 ]]; then
  echo "Windows step skipped: QV_WINDOWS=0"
  exit 0
fi
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=("MinGW-w64 (g++-mingw-w64-x86-64-posix)")
[[ -x $WINE ]] || missing+=("Wine (wine64)")
command -v makensis >/dev/null || missing+=("NSIS (nsis)")
command -v tclsh >/dev/null || missing+=("Tcl (tcl), which makes SQLite's one-file source")
[[ -f $QT/lib/cmake/Qt6/Qt6Config.cmake ]] || missing+=("Qt 6 for MinGW at $QT (set QV_MINGW_QT)")
if ((${#missing[@]})); then
  echo "Windows step skipped: missing ${missing[*]}"
  exit 0
fi

start=$SECONDS
bash scripts/windows/build.sh
built=$SECONDS
bash scripts/windows/test.sh
tested=$SECONDS
bash scripts/windows/installer.sh
echo "Windows step: build $((built - start)) s, Wine tests $((tested - built)) s," \
  "installer $((SECONDS - tested)) s, in all $((SECONDS - start)) s"
