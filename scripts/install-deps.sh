#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need.
# Only what is missing is installed, so a ready machine costs one dpkg query.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev
  # Qt's own dialogs and buttons in Turkish (qtbase_tr.qm).
  qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev libgl-dev
  libboost-dev libssl-dev libsimdjson-dev libxlsxwriter-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # Reading .xlsx workbooks: Qt's own zip reader (private headers), which the
  # Windows Qt has too; QuaZip for Qt 6 needs Qt5Compat, which it lacks.
  qt6-base-private-dev
  fonts-liberation fonts-dejavu-core xauth locales
  libreoffice-calc-nogui python3
  # The fuzz build (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-dev
  # LLVM's linker: several times quicker links (cmake/QvLinker.cmake).
  lld
  # The remembered password in the system's credential store (QtKeychain
  # loads libsecret at run time); the login tests run against a real Secret
  # Service (tests/common/with-keyring.sh).
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus dbus-bin libglib2.0-bin
  # The Windows step (scripts/windows/): MinGW-w64, Wine for its tests, NSIS
  # for the installer, Qt's translations it ships, Xvfb for a look at it;
  # Tcl makes SQLite's one-file source for Qt's SQLite driver there.
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 nsis tcl
  xvfb xdotool x11-apps
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Money and the spreadsheet export are tested under a Turkish number locale.
if ! locale -a 2>/dev/null | grep -qiE '^tr_TR\.utf-?8$'; then
  $SUDO localedef -i tr_TR -f UTF-8 tr_TR.UTF-8 || echo "tr_TR.UTF-8 could not be generated"
fi
