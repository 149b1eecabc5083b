#!/usr/bin/env bash
# Builds QuorvelSetup.exe from the Windows build (scripts/windows/build.sh):
# stages the client with the DLLs it loads (found by following the imports),
# Qt's plugins and Turkish translations and the MinGW runtime into
# $BUILD_DIR/stage, then packs that folder with NSIS.
#   QV_MINGW_QT, BUILD_DIR as for build.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-win}")
source scripts/windows/qtprefix.sh
TRIPLE=x86_64-w64-mingw32
stage=$BUILD_DIR/stage
exe=$BUILD_DIR/app/quorvel.exe
[[ -f $exe ]] || { echo "no $exe: run scripts/windows/build.sh first" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis missing (Debian: nsis)" >&2; exit 1; }

gcc_dir=$(dirname "$($TRIPLE-g++-posix -print-libgcc-file-name 2>/dev/null || $TRIPLE-g++ -print-libgcc-file-name)")
dll_dirs=("$QT/bin" "$gcc_dir" "/usr/$TRIPLE/lib" "/usr/$TRIPLE/bin" "$BUILD_DIR/deps/prefix/bin")

# Qt's translations are plain data: Debian's (qt6-translations-l10n).
translations=${QV_QT_TRANSLATIONS:-/usr/share/qt6/translations}

rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/"
for p in platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll \
  tls/qcertonlybackend.dll imageformats/qgif.dll imageformats/qjpeg.dll imageformats/qico.dll \
  imageformats/qsvg.dll iconengines/qsvgicon.dll; do
  mkdir -p "$stage/plugins/$(dirname "$p")"
  cp "$QT/plugins/$p" "$stage/plugins/$p"
done
# Qt's SQLite driver, built by build.sh: the saved lists need it.
mkdir -p "$stage/plugins/sqldrivers"
cp "$BUILD_DIR/deps/plugins/sqldrivers/qsqlite.dll" "$stage/plugins/sqldrivers/"
mkdir -p "$stage/translations"
cp "$translations/qtbase_tr.qm" "$stage/translations/"
# Qt looks for its plugins and translations beside the program.
printf '[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n' >"$stage/qt.conf"

# Every DLL the staged programs import, transitively, that we ship (the
# system's own DLLs are not found in these folders and stay out).
declare -A seen=()
queue=("$stage/quorvel.exe")
while IFS= read -r f; do queue+=("$f"); done < <(find "$stage/plugins" -name '*.dll')
while ((${#queue[@]})); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while IFS= read -r dll; do
    key=${dll,,}
    [[ -n ${seen[$key]:-} ]] && continue
    seen[$key]=1
    for d in "${dll_dirs[@]}"; do
      if [[ -f $d/$dll ]]; then
        cp "$d/$dll" "$stage/"
        queue+=("$stage/$dll")
        break
      fi
    done
  done < <($TRIPLE-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Symbols are of no use on a dealer's computer (Debian's runtime DLLs keep theirs).
find "$stage" \( -name '*.dll' -o -name '*.exe' \) -exec $TRIPLE-strip --strip-unneeded {} +

# What to install and what the uninstaller removes: exactly the staged files.
(
  cd "$stage"
  find . -type f | sort | while read -r f; do
    rel=${f#./}
    dir=$(dirname "$rel")
    if [[ $dir == . ]]; then out='$INSTDIR'; else out="\$INSTDIR\\$(tr / '\\' <<<"$dir")"; fi
    printf 'SetOutPath "%s"\nFile "%s/%s"\n' "$out" "$stage" "$rel"
  done
  echo 'SetOutPath "$INSTDIR"'
) >"$stage.files.nsh"
(
  cd "$stage"
  find . -type f | sort | while read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${f#./}")"
  done
  find . -mindepth 1 -type d | sort -r | while read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${d#./}")"
  done
) >"$stage.unfiles.nsh"

version=$(sed -n 's/^project(QuorvelB2B VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
makensis -V2 -DSTAGE="$stage" -DOUTFILE="$BUILD_DIR/QuorvelSetup.exe" -DVERSION="${version:-4.0}" \
  "$root/scripts/windows/installer.nsi"
echo "Installer: $BUILD_DIR/QuorvelSetup.exe ($(du -h "$BUILD_DIR/QuorvelSetup.exe" | cut -f1))"
