// Start-up of the real client process against the development server:
// process start to the login window shown, and the login (the press of
// Giriş) to the main window usable. Beside them the same start of a bare Qt
// Widgets process that shows one empty dialog of the login window's size:
// what any Qt process costs here, the practical limit.
//
// The client prints its moments when QV_STARTUP_PROBE is set (see
// app/startupprobe.h) and signs in as the remembered user of ayar.ini, whose
// password the first start moves into the Secret Service that
// scripts/bench.sh starts (tests/common/with-keyring.sh). It
// talks to the fixed port 9090, so the driver runs in a network namespace of
// its own (unshare) where the development server can take 9090 without
// touching another one; where that is not allowed, 9090 must be free.
//
//   bench_startup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "childprocess.h"
#include "processstats.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

bool writeFile(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}

// A private loopback, so the server can own port 9090 here.
bool isolateNetwork()
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWNET) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        // The same ids inside, so files stay ours.
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = short(ifr.ifr_flags | IFF_UP);
    up = up && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    close(s);
    return up;
}

struct Setup
{
    QString dir;
    std::unique_ptr<qvchild::ChildProcess> server;
    std::string error;
};

Setup &setup()
{
    static Setup s;
    return s;
}

// The moments one started process printed, in ms since it was started.
struct Moments
{
    std::map<std::string, double> ms;
    bool ok = false;
};

Moments runProcess(const std::string &program,
                   const std::vector<std::string> &args,
                   const std::map<std::string, std::string> &env,
                   const char *last)
{
    Moments m;
    const std::int64_t start = qvbench::monotonicNs();
    qvchild::ChildProcess p(program, args, env, qvchild::ChildProcess::Capture::Stdout);
    std::string line;
    while (p.readLine(line, 60000)) {
        char event[64] = {};
        long long ns = 0;
        if (std::sscanf(line.c_str(), "qvprobe %63s %lld", event, &ns) != 2)
            continue;
        m.ms[event] = double(ns - start) / 1e6;
        if (std::strcmp(event, last) == 0) {
            m.ok = true;
            break;
        }
    }
    p.wait(10000);
    return m;
}

Moments runClient()
{
    const Setup &s = setup();
    return runProcess(QV_CLIENT_EXE,
                      {},
                      {{"QV_STARTUP_PROBE", "1"},
                       {"XDG_CONFIG_HOME", (s.dir + QStringLiteral("/config")).toStdString()},
                       {"QT_QPA_PLATFORM", "offscreen"}},
                      "main-usable");
}

bool ready(benchmark::State &state)
{
    if (!setup().error.empty()) {
        state.SkipWithError(setup().error.c_str());
        return false;
    }
    return true;
}

void report(benchmark::State &state, const Moments &m, const char *from, const char *to)
{
    if (!m.ok || !m.ms.count(to)) {
        state.SkipWithError("the process did not report its moments");
        return;
    }
    const double begin = from ? m.ms.at(from) : 0.0;
    state.SetIterationTime((m.ms.at(to) - begin) / 1e3);
}

void BM_StartToLoginShown(benchmark::State &state)
{
    if (!ready(state))
        return;
    double app = 0;
    for (auto _ : state) {
        const Moments m = runClient();
        report(state, m, nullptr, "login-shown");
        app += m.ms.count("app") ? m.ms.at("app") : 0;
    }
    state.counters["app_object_ms"] = benchmark::Counter(app, benchmark::Counter::kAvgIterations);
}

// The reference: the same moment of a bare Qt Widgets process.
void BM_StartToWindowShown_BareQt(benchmark::State &state)
{
    for (auto _ : state) {
        const Moments m = runProcess(QCoreApplication::applicationFilePath().toStdString(),
                                     {"--bare-window"},
                                     {{"QV_STARTUP_PROBE", "1"}, {"QT_QPA_PLATFORM", "offscreen"}},
                                     "login-shown");
        report(state, m, nullptr, "login-shown");
    }
}

void BM_LoginToMainUsable(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state)
        report(state, runClient(), "login-click", "main-usable");
}

void timing(benchmark::internal::Benchmark *b)
{
    b->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StartToWindowShown_BareQt)->Apply(timing);
BENCHMARK(BM_StartToLoginShown)->Apply(timing);
BENCHMARK(BM_LoginToMainUsable)->Apply(timing);

void prepare()
{
    Setup &s = setup();
    if (!s.error.empty())
        return;
    s.dir = QDir::tempPath() + QStringLiteral("/quorvel-bench/startup");
    QDir().mkpath(s.dir + QStringLiteral("/config/quorvelb2b"));
    QFile ini(s.dir + QStringLiteral("/config/quorvelb2b/ayar.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        s.error = "cannot write ayar.ini";
        return;
    }
    ini.write(QStringLiteral("[kullanici]\nisim=BAYI1\nsifre=1234\nhatırla=1\n").toUtf8());
    ini.close();
    s.server = std::make_unique<qvchild::ChildProcess>(
        QV_DEVSERVER_EXE,
        std::vector<std::string>{"--port",
                                 "9090",
                                 "--web-port",
                                 "9091",
                                 "--db",
                                 (s.dir + QStringLiteral("/devserver.sqlite")).toStdString(),
                                 "--auto-register",
                                 "--quiet"});
    if (!qvchild::waitForPort(9090, 600000)) {
        s.error = "the development server did not start";
        return;
    }
    // The first start pays for cold caches; it is not what is measured.
    runClient();
}

void mark(const char *event)
{
    std::printf("qvprobe %s %lld\n", event, (long long)qvbench::monotonicNs());
    std::fflush(stdout);
}

// The reference window: shown is once its first painting is done, as the
// client's probe has it.
class BareDialog : public QDialog
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QDialog::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, this, [] {
            mark("login-shown");
            std::_Exit(0);
        });
    }

private:
    bool m_painted = false;
};

int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    mark("app");
    BareDialog dialog;
    dialog.setFixedSize(368, 550);
    dialog.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    // Before any thread exists: a new user namespace wants a single thread.
    if (!isolateNetwork() && qvchild::waitForPort(9090, 1))
        setup().error = "port 9090 is taken and no network namespace could be made";
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup().server.reset();
    return 0;
}
