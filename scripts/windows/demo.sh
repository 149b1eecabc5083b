#!/usr/bin/env bash
# The Windows client end to end under Wine, on a virtual screen: a fresh Wine
# prefix, "QuorvelSetup.exe /silent" as the update window starts it (which
# installs and starts the client), the Linux development server with this
# Wine computer registered for BAYI1 and the built installer as its update
# download, then the sign-in as BAYI1 / 1234 typed into the login window.
# Leaves a picture of the main window in $BUILD_DIR/demo-mainwindow.png.
#   BUILD_DIR, LINUX_BUILD_DIR, QV_MINGW_QT as for test.sh
#   QV_DEMO_KEEP=1  keeps the client, server and screen until Enter is pressed
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-win}")
LINUX_BUILD_DIR=$(realpath -m "${LINUX_BUILD_DIR:-build}")
source scripts/windows/wineenv.sh
setup=$BUILD_DIR/QuorvelSetup.exe
[[ -f $setup ]] || { echo "no $setup: run scripts/windows/installer.sh first" >&2; exit 1; }
for tool in Xvfb xdotool xwd python3; do
  command -v $tool >/dev/null || { echo "$tool missing (Debian: xvfb xdotool x11-apps python3)" >&2; exit 1; }
done
nice cmake --build "$LINUX_BUILD_DIR" --target quorvel-devserver >/dev/null

work=$BUILD_DIR/demo
rm -rf "$work" && mkdir -p "$work"
export WINEPREFIX=$work/wine
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  qv_wineserver_stop
}
trap cleanup EXIT

display=:${QV_DEMO_DISPLAY:-77}
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || true
qv_wine_prefix

# The identity this Wine computer sends, computed by the Windows code.
machine_id=$(WINEPATH=$QV_WINEPATH "$WINE" "$BUILD_DIR/tools/qv-machineid.exe" | tr -d '\r')
echo "MachineId under Wine: $machine_id"

"$LINUX_BUILD_DIR/devserver/quorvel-devserver" --port 9090 --web-port 9091 \
  --db "$work/devserver.sqlite" --register-machine "$machine_id=BAYI1" \
  --installer "$setup" >"$work/devserver.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do grep -q 'listening on' "$work/devserver.log" && break; sleep 0.1; done
grep -q 'listening on' "$work/devserver.log" || { cat "$work/devserver.log"; exit 1; }

# As the update window does: /silent, no questions; the installer starts the
# installed client at its end.
echo "== QuorvelSetup.exe /silent"
"$WINE" "$setup" /silent
installed=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Local/QuorvelB2B | head -n1)
ls "$installed"/quorvel.exe "$installed"/uninstall.exe >/dev/null
echo "installed into $installed ($(du -sh "$installed" | cut -f1))"
find "$WINEPREFIX/drive_c/users" -name 'Quorvel B2B.lnk' | sed 's/^/Start menu: /'

# The screen (a 32-bit ZPixmap dump) as PNG, with nothing but Python's zlib.
shot() {
  xwd -root -display "$display" -silent >"$work/screen.xwd"
python3 - "$work/screen.xwd" "$1" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header, width, height, order, stride, ncolors = h[0], h[4], h[5], h[7], h[12], h[19]
step = stride // width
assert step == 4, "expected four bytes a pixel"
pixels = data[header + 12 * ncolors:]
rows = []
for y in range(height):
    line = pixels[y * stride:y * stride + step * width]
    if order == 0:  # LSBFirst: B G R X
        rgb = bytes(b for i in range(0, len(line), 4) for b in (line[i + 2], line[i + 1], line[i]))
    else:
        rgb = bytes(b for i in range(0, len(line), 4) for b in (line[i + 1], line[i + 2], line[i + 3]))
    rows.append(b"\0" + rgb)
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
EOF
}

echo "== signing in as BAYI1"
login=$(xdotool search --sync --onlyvisible --name 'Giriş' | head -n1)
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
sleep 1 # the first paint of the window under Wine
xdotool type --delay 50 BAYI1
xdotool key Tab
xdotool type --delay 50 1234
xdotool key Return
# When the credential store cannot take the password, the client says once,
# on the first sign-in with "Beni hatırla", that it will not remember it;
# Enter answers it.
if box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Uyarı ' | head -n1) && [[ -n $box ]]; then
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key Return
fi
# The login window's title ends with the program's name; the main window's
# begins with it.
main=$(timeout 120 xdotool search --sync --onlyvisible --name '^Quorvel Otomotiv B2B' | head -n1)
# The start-up content arrives after the window is shown.
for _ in $(seq 60); do grep -q 'BannerVer\|Banner' "$work/devserver.log" && break; sleep 0.5; done
sleep 10 # the opening screen paints after its picture arrives
shot "$BUILD_DIR/demo-openingscreen.png"
# The opening screen is modal; Escape closes it and leaves the main window.
xdotool key Escape
sleep 3
shot "$BUILD_DIR/demo-mainwindow.png"
echo "main window $main; pictures: $BUILD_DIR/demo-openingscreen.png, $BUILD_DIR/demo-mainwindow.png"
if [[ ${QV_DEMO_KEEP:-0} == 1 ]]; then read -r -p "Enter ends the demo "; fi
