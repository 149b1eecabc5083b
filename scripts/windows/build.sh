#!/usr/bin/env bash
# Cross-builds the Windows client and its tests with MinGW-w64, together with
# the libraries it needs that have no MinGW package in Debian (OpenSSL,
# simdjson, libxlsxwriter, GoogleTest, SQLite, QtKeychain) and Qt's SQLite
# driver, from Debian's own sources.
#   QV_MINGW_QT  Qt 6 for MinGW-w64 (default: ../shared/toolchains/qt6-mingw beside the checkout)
#   BUILD_DIR    the build folder (default build-win); the libraries go to
#                $BUILD_DIR/deps and are built once
#   JOBS         parallel jobs (default: the number of cores)
# CMAKE_CXX_COMPILER_LAUNCHER=ccache in the environment is honoured by CMake.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-win}")
source scripts/windows/qtprefix.sh
JOBS=${JOBS:-$(nproc)}
TRIPLE=x86_64-w64-mingw32
TOOLCHAIN=$root/cmake/mingw-w64.cmake
deps=$BUILD_DIR/deps
prefix=$deps/prefix

if [[ ! -f $QT/lib/cmake/Qt6/Qt6Config.cmake ]]; then
  echo "No Qt for MinGW at $QT (set QV_MINGW_QT)" >&2
  exit 1
fi
mkdir -p "$deps/src" "$prefix/include"

# --- Sources: Debian's source packages, through a private deb-src list (the
# system's apt sources stay untouched) ---
# Prints the unpacked source folder of a package, fetching it once; further
# arguments name what to unpack of a big one (tar wildcards). "package/suite"
# takes it from a later Debian through a list of its own, upstream's tarball
# only, so the bookworm list keeps choosing bookworm's versions for the rest.
fetch() {
  local pkg=${1%/*} suite=bookworm
  [[ $1 == */* ]] && suite=${1#*/}
  local dir=$deps/src/$pkg
  shift
  if [[ ! -f $dir.done ]]; then
    local apt=$deps/apt what=("$pkg")
    [[ $suite == bookworm ]] || { apt=$deps/apt-$suite what=(--tar-only "$pkg/$suite"); }
    if [[ ! -d $apt/lists ]]; then
      mkdir -p "$apt/lists/partial"
      cat >"$apt/src.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
    local opts=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$apt"
      -o Dir::State::Lists="$apt/lists" -o APT::Sandbox::User=root)
    [[ -f $apt/updated ]] || { apt-get "${opts[@]}" -q update >&2 && touch "$apt/updated"; }
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${opts[@]}" -q source --download-only "${what[@]}" >&2 &&
      tar xf "$(ls "$pkg"_*.orig.tar.* | grep -v '\.asc$' | head -n1)" --wildcards "$@") ||
      return 1
    touch "$dir.done"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# A CMake project of a dependency, configured, built and installed once.
cmake_dep() { # name, source folder, cmake options...
  local name=$1 src=$2
  shift 2
  [[ -f $deps/$name.done ]] && return
  echo "== building $name for Windows"
  # Their warnings are not ours: into the log, shown only on failure.
  if ! { cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" &&
    nice cmake --build "$deps/build/$name" -j"$JOBS" &&
    cmake --install "$deps/build/$name"; } >"$deps/$name.log" 2>&1; then
    tail -n 40 "$deps/$name.log"
    exit 1
  fi
  touch "$deps/$name.done"
}

# OpenSSL: the wire's optional TLS is Asio's OpenSSL layer on both systems.
# Only the libraries, static, without the algorithms nobody negotiates.
if [[ ! -f $deps/openssl.done ]]; then
  src=$(fetch openssl)
  echo "== building openssl for Windows"
  (cd "$src" && ./Configure mingw64 --cross-compile-prefix=$TRIPLE- --prefix="$prefix" --libdir=lib \
    no-shared no-tests no-module no-legacy no-engine no-dso no-async no-comp no-srp no-idea no-md2 \
    no-rc5 no-camellia no-seed no-sm2 no-sm3 no-sm4 no-whirlpool no-cast no-bf no-aria no-rc2 \
    no-rc4 no-mdc2 no-cms no-ts no-ocsp no-ct no-gost no-siphash no-des no-dsa \
    >"$deps/openssl.log" 2>&1 &&
    nice make -j"$JOBS" build_libs >>"$deps/openssl.log" 2>&1 &&
    make install_dev >>"$deps/openssl.log" 2>&1) || { tail -n 40 "$deps/openssl.log"; exit 1; }
  touch "$deps/openssl.done"
fi

cmake_dep simdjson "$(fetch simdjson)" -DSIMDJSON_DEVELOPER_MODE=OFF
cmake_dep xlsxwriter "$(fetch libxlsxwriter)" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF

# GoogleTest from Debian's googletest package (/usr/src/googletest).
cmake_dep googletest /usr/src/googletest -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON

# Qt's SQLite driver (the saved lists): Qt for MinGW is built without it, and
# Debian's Qt source lacks the SQLite copy it would bundle. So SQLite from
# Debian's sqlite3 source with Debian's patches, made into its one-file form
# (its generator needs tclsh and the host's compiler) and compiled static into
# the plugin, which is Qt's own source built as a standalone project. The
# plugin lands in $deps/plugins/sqldrivers, where installer.sh takes it.
sqlite=$deps/sqlite
if [[ ! -f $deps/sqlite3.done ]]; then
  # A half-patched tree is unpacked anew.
  [[ -f $deps/src/sqlite3.patched ]] || rm -f "$deps/src/sqlite3.done"
  src=$(fetch sqlite3)
  echo "== building sqlite3 for Windows"
  command -v tclsh >/dev/null || { echo "tclsh missing (Debian: tcl)" >&2; exit 1; }
  rm -rf "$deps/build/sqlite3" "$sqlite" && mkdir -p "$deps/build/sqlite3" "$sqlite/include" "$sqlite/lib"
  # The defines are those Qt compiles its bundled copy with on Windows.
  (if [[ ! -f $deps/src/sqlite3.patched ]]; then
    tar xf "$(ls "$deps"/src/sqlite3/sqlite3_*.debian.tar.* | head -n1)" -C "$src" &&
      while read -r p; do
        [[ -z $p || $p == \#* ]] || patch -d "$src" -p1 -s <"$src/debian/patches/$p" || exit 1
      done <"$src/debian/patches/series" && touch "$deps/src/sqlite3.patched"
  fi &&
    cd "$deps/build/sqlite3" && "$src/configure" --disable-tcl >"$deps/sqlite3.log" 2>&1 &&
    nice make -j"$JOBS" sqlite3.c >>"$deps/sqlite3.log" 2>&1 &&
    nice ${CMAKE_C_COMPILER_LAUNCHER:-} $TRIPLE-gcc-posix -O2 -DNDEBUG -DSQLITE_ENABLE_COLUMN_METADATA \
      -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_FTS5 \
      -DSQLITE_ENABLE_RTREE -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_LOAD_EXTENSION \
      -c sqlite3.c -o sqlite3.o >>"$deps/sqlite3.log" 2>&1 &&
    $TRIPLE-ar rcs "$sqlite/lib/libsqlite3.a" sqlite3.o &&
    cp sqlite3.h sqlite3ext.h "$sqlite/include/") || { tail -n 40 "$deps/sqlite3.log"; exit 1; }
  touch "$deps/sqlite3.done"
fi
if [[ ! -f $deps/qsqlite.done ]]; then
  src=$(fetch qt6-base '*/src/plugins/sqldrivers')
  echo "== building Qt's SQLite driver for Windows"
  # Only SQLite: the ODBC driver comes with Qt for MinGW already. Nothing is
  # installed: the prefix only keeps Qt's own folder out of reach.
  build=$deps/build/qsqlite
  if ! { cmake -S "$src/src/plugins/sqldrivers" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$QT" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$deps/qt" -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
    -DSQLite3_INCLUDE_DIR="$sqlite/include" -DSQLite3_LIBRARY="$sqlite/lib/libsqlite3.a" \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_oci=OFF \
    -DFEATURE_sql_db2=OFF -DFEATURE_sql_ibase=OFF &&
    nice cmake --build "$build" -j"$JOBS"; } >"$deps/qsqlite.log" 2>&1; then
    tail -n 40 "$deps/qsqlite.log"
    exit 1
  fi
  mkdir -p "$deps/plugins/sqldrivers"
  cp "$build/plugins/sqldrivers/qsqlite.dll" "$deps/plugins/sqldrivers/"
  touch "$deps/qsqlite.done"
fi

# QtKeychain: the remembered password goes to Windows' Credential Manager
# (CredWrite, in Windows itself). Static, so nothing more to ship. Trixie's
# source: the archive no longer serves bookworm's.
# A later Debian's source can move on: without it the client is built as
# before, remembering the user name only, and the build says so.
if [[ ! -f $deps/qtkeychain.done ]]; then
  if src=$(fetch qtkeychain/trixie) && [[ -n $src ]]; then
    # MSVC's /utf-8 is given to every Windows compiler; GCC takes it for a file.
    sed -i 's| /utf-8||' "$src/qtkeychain/CMakeLists.txt"
    cmake_dep qtkeychain "$src" -DBUILD_WITH_QT6=ON -DBUILD_TRANSLATIONS=OFF \
      -DBUILD_TEST_APPLICATION=OFF -DUSE_CREDENTIAL_STORE=ON -DCMAKE_PREFIX_PATH="$QT;$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  else
    echo "build.sh: QtKeychain's source could not be fetched; the Windows client is built" \
      "without it and will not remember the password" >&2
  fi
fi

# Boost is used for its headers only (Asio, Beast): the host's, alone.
[[ -e $prefix/include/boost ]] || ln -s /usr/include/boost "$prefix/include/boost"

# --- The client and its tests ---
echo "== configuring the Windows client in $BUILD_DIR"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:/usr/$TRIPLE/lib/pkgconfig
export PKG_CONFIG_PATH=
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$QT;$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DOPENSSL_ROOT_DIR="$prefix" -DOPENSSL_USE_STATIC_LIBS=ON -DBoost_INCLUDE_DIR="$prefix/include" \
  -DQV_BUILD_BENCH=OFF >"$deps/configure.log" || { cat "$deps/configure.log"; exit 1; }
# Qt looks for plugins beside the program too: the SQLite driver there, for
# the client and the tests run from the build folder (Wine hides the host's
# QT_* variables such as QT_PLUGIN_PATH from Windows programs).
for d in app tests; do
  mkdir -p "$BUILD_DIR/$d/sqldrivers"
  cp "$deps/plugins/sqldrivers/qsqlite.dll" "$BUILD_DIR/$d/sqldrivers/"
done
nice cmake --build "$BUILD_DIR" -j"$JOBS"
