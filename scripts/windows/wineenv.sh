# Sourced by the Windows scripts that run programs under Wine: Wine itself,
# quiet and without Mono or Gecko prompts, and where the Windows programs of
# the cross build find Qt and the MinGW runtime. WINEPREFIX is the caller's.
source "$(dirname "${BASH_SOURCE[0]}")/qtprefix.sh"
TRIPLE=x86_64-w64-mingw32
WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

# A Linux path as Wine's Z: drive sees it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Qt's and the MinGW runtime's DLLs for programs run from the build folder;
# not exported, so that an installed client finds its own.
qv_gcc_dir=$(dirname "$($TRIPLE-g++-posix -print-libgcc-file-name 2>/dev/null || $TRIPLE-g++ -print-libgcc-file-name)")
QV_WINEPATH="$(winpath "$QT/bin");$(winpath "$qv_gcc_dir");$(winpath "/usr/$TRIPLE/lib")"
QV_WINE_QT_PLUGIN_PATH=$(winpath "$QT/plugins")

qv_wine_prefix() {
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "== creating the Wine prefix $WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1
  fi
}

qv_wineserver_stop() { "${WINE%wine64}wineserver" -k 2>/dev/null || true; }
