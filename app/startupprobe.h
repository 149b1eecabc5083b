#pragma once

// Start-up timing for bench/bench_startup. With QV_STARTUP_PROBE set the
// client prints "qvprobe <event> <CLOCK_MONOTONIC ns>" lines on stdout:
// "app" once the application object exists, "login-shown" once the login
// window has painted, "login-click" when the probe presses its Giriş button
// (name and password come from ayar.ini, as for a remembered user) and
// "main-usable" once the main window has painted and its event loop is free
// again; then the process ends. Without the variable nothing is installed.

namespace qv {

void installStartupProbe();

} // namespace qv
