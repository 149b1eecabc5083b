#!/bin/sh
# Runs a command with a real Secret Service of its own: a private session
# bus (dbus-run-session) with gnome-keyring on it, its login keyring made
# and unlocked in a temporary folder. Works headless, as root, with no
# desktop session and whatever HOME is. Used by ctest for the tests that
# touch the remembered password.
#   with-keyring.sh COMMAND [ARGS...]
set -eu
if [ -z "${QV_KEYRING_BUS:-}" ]; then
  QV_KEYRING_BUS=1 exec dbus-run-session -- sh "$0" "$@"
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/qv-keyring.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/data" "$dir/cache"
mkdir -m 700 "$dir/run"
# An empty password would make the daemon ask for one on screen. Its
# control socket goes into a runtime folder of its own: tests run side by
# side, each with its own daemon.
printf 'quorvel-test' | XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" \
  XDG_RUNTIME_DIR="$dir/run" \
  gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
# The daemon goes on starting after it detached; a client that came first
# would have the bus start a second one without the unlocked keyring.
if ! gdbus wait --session --timeout 30 org.freedesktop.secrets; then
  echo "with-keyring.sh: the Secret Service did not come up on the session bus" >&2
  exit 1
fi
"$@"
