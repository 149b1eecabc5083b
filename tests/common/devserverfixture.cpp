/*
 * Runs one development server for each DevServer object: on Linux as a child process whose
 * combined stdout and stderr make up the log, and on Windows by sending one request per call to
 * the broker. On Linux, construction blocks until the log shows the listening port, or throws.
 * waitForLog and syncLog work on either side because they use only log() and running().
 * ReservedPort and closedPort supply a loopback port that is bound but never listened on, so
 * connects to it are refused.
 */
#include "devserverfixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace qvtest {

namespace {

// Waits 10 ms between checks of the log and the process state, so the polling loops below do not
// spin.
void pollPause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The server's arguments besides the database.
QStringList serverArgs(const QStringList &extraArgs)
{
    // Port 0 for both lets the server pick free ports and print them in its log, where the
    // constructor reads them back.
    QStringList args{QStringLiteral("--port"),
                     QStringLiteral("0"),
                     QStringLiteral("--web-port"),
                     QStringLiteral("0")};
    args += extraArgs;
    // A small catalogue keeps start-up quick; tests that need more say so.
    if (!extraArgs.contains(QStringLiteral("--seed-stock")))
        args += {QStringLiteral("--seed-stock"), QStringLiteral("500")};
    return args;
}

} // namespace

// QV_DEVSERVER takes precedence over the build-time path, which takes precedence over a bare
// program name.
QString DevServer::executable()
{
    const QByteArray env = qgetenv("QV_DEVSERVER");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
#ifdef QV_DEVSERVER_PATH
    return QStringLiteral(QV_DEVSERVER_PATH);
#else
    return QStringLiteral("quorvel-devserver");
#endif
}

#ifdef _WIN32

QString DevServer::ask(const QStringList &command) const
{
    const QString broker = qEnvironmentVariable("QV_DEVSERVER_BROKER");
    // Splits at the last colon: "host:5000" gives the host "host" and port 5000. A port that is
    // not a number reads as 0.
    const int colon = int(broker.lastIndexOf(u':'));
    if (colon < 0)
        throw std::runtime_error("the development server runs on Linux: set QV_DEVSERVER_BROKER "
                                 "to host:port of a qv-devserver-broker (scripts/windows/test.sh "
                                 "starts one)");
    QTcpSocket socket;
    socket.connectToHost(broker.left(colon), quint16(broker.mid(colon + 1).toUInt()));
    if (!socket.waitForConnected(30000))
        throw std::runtime_error("no dev server broker at " + broker.toStdString() + ": "
                                 + socket.errorString().toStdString());
    socket.write(command.join(u'\t').toUtf8() + '\n');
    QByteArray reply;
    // The broker answers and closes; starting a server may take a while.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(180000))
        reply += socket.readAll();
    reply += socket.readAll();
    // The reply "ok\n42 5000 5001" gives the text "42 5000 5001". Without a newline the call
    // throws "no answer".
    const qsizetype newline = reply.indexOf('\n');
    const QString text = QString::fromUtf8(reply.mid(newline + 1));
    if (newline < 0 || reply.left(newline) != "ok")
        throw std::runtime_error("dev server broker, " + command.value(0).toStdString() + ": "
                                 + (newline < 0 ? std::string("no answer") : text.toStdString()));
    return text;
}

DevServer::DevServer(const QStringList &extraArgs)
{
    // The broker answers start with "<id> <port> <web port>", so the split must give exactly three
    // parts.
    const QStringList answer
        = ask(QStringList{QStringLiteral("start")} + serverArgs(extraArgs)).split(u' ');
    if (answer.size() != 3)
        throw std::runtime_error("dev server broker: unexpected answer to start");
    m_remote = answer[0];
    m_port = std::uint16_t(answer[1].toUInt());
    m_webPort = std::uint16_t(answer[2].toUInt());
}

// Release makes the broker drop its DevServer for this id. Failures are swallowed because a
// destructor must not throw.
DevServer::~DevServer()
{
    try {
        ask({QStringLiteral("release"), m_remote});
    } catch (const std::exception &) {
        // The broker stops what is left when it ends.
    }
}

// Each of these calls is one broker round trip, so a polling loop such as waitForLog opens one
// connection per check.
bool DevServer::running() const
{
    return ask({QStringLiteral("running"), m_remote}) == QLatin1String("1");
}

int DevServer::exitCode() const
{
    return ask({QStringLiteral("exitcode"), m_remote}).toInt();
}

qint64 DevServer::pid() const
{
    return ask({QStringLiteral("pid"), m_remote}).toLongLong();
}

QString DevServer::databasePath() const
{
    // A path on the Linux side.
    return ask({QStringLiteral("dbpath"), m_remote});
}

QString DevServer::log() const
{
    return ask({QStringLiteral("log"), m_remote});
}

void DevServer::kill()
{
    ask({QStringLiteral("kill"), m_remote});
}

void DevServer::stop()
{
    ask({QStringLiteral("stop"), m_remote});
}

#else

DevServer::DevServer(const QStringList &extraArgs)
{
    // The database is a file in this object's temporary directory. m_dir is declared first among
    // the members, so it already exists here.
    const QStringList args
        = QStringList{QStringLiteral("--db"), databasePath()} + serverArgs(extraArgs);

    const std::string program = executable().toStdString();
    std::vector<std::string> argText;
    for (const QString &a : args)
        argText.push_back(a.toStdString());
    try {
        // Both streams are captured into one, so log() reads them as a single ordered text, which
        // syncLog depends on.
        m_process = std::make_unique<qvchild::ChildProcess>(
            program,
            argText,
            std::map<std::string, std::string>{},
            qvchild::ChildProcess::Capture::StdoutAndStderr);
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("dev server did not start: ") + e.what());
    }

    // The server prints "listening on <address>:<port>" once it accepts calls.
    static const QRegularExpression re(QStringLiteral("listening on [^\\s:]+:(\\d+)"));
    // Polls for up to 120 s, but gives up early once the process has ended, because its log can
    // then gain nothing more.
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        const QString text = log();
        const auto m = re.match(text);
        if (m.hasMatch()) {
            m_port = std::uint16_t(m.captured(1).toUInt());
            static const QRegularExpression web(QStringLiteral("web site on [^\\s:]+:(\\d+)"));
            if (const auto w = web.match(text); w.hasMatch())
                m_webPort = std::uint16_t(w.captured(1).toUInt());
            return;
        }
        if (!running())
            break;
        pollPause();
    }
    // A constructor that throws gets no destructor call, so the process is stopped here; otherwise
    // it would outlive the failed object.
    stop();
    throw std::runtime_error("dev server did not come up: " + log().toStdString());
}

DevServer::~DevServer()
{
    stop();
}

bool DevServer::running() const
{
    return m_process && m_process->running();
}

int DevServer::exitCode() const
{
    // A null process means no server was ever started, which the header reports as -1.
    return m_process ? m_process->exitCode() : -1;
}

qint64 DevServer::pid() const
{
    return m_process ? m_process->pid() : 0;
}

QString DevServer::databasePath() const
{
    return m_dir.filePath(QStringLiteral("devserver.sqlite"));
}

QString DevServer::log() const
{
    if (!m_process)
        return {};
    const std::string text = m_process->output();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void DevServer::kill()
{
    if (m_process)
        m_process->kill();
}

void DevServer::stop()
{
    if (m_process)
        m_process->stop();
}

#endif

QString DevServer::waitForLog(const QString &text, qsizetype from, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The state is taken before the log is read. If the process had already ended, the read
        // that follows then holds everything; reading first could miss lines written just before
        // the end.
        const bool ended = !running(); // then log() has all it will ever have
        const QString part = log().mid(from);
        // Returns the part from `from` on whether or not it matched, so callers must test the
        // result: only contains(text) tells a match apart from a timeout or an ended server.
        if (part.contains(text) || ended || deadline.hasExpired())
            return part;
        pollPause();
    }
}

bool DevServer::syncLog() const
{
    // One counter shared by every DevServer in the program, so each marker path is distinct, even
    // across threads.
    static std::atomic<int> markers{0};
    const QByteArray target = "/qvtest-sync-" + QByteArray::number(++markers);
    // Only log text after this point is searched, so a marker line from an earlier call cannot
    // satisfy this wait.
    const qsizetype from = log().size();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_webPort);
    if (!socket.waitForConnected(30000))
        return false;
    // Connection: close makes the server end the connection after replying, which ends the read
    // loop below.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The reply comes after the line was written; the wait below covers the pipe.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        socket.readAll();
    // For marker 3 this waits for "web GET /qvtest-sync-3 ". The trailing space keeps it from
    // matching "/qvtest-sync-30".
    const QString line
        = QStringLiteral("web GET ") + QString::fromLatin1(target) + QLatin1Char(' ');
    // Returns false when the marker line does not appear within the default 30 s, or when the
    // server ends first.
    return waitForLog(line, from).contains(line);
}

#ifdef _WIN32
using socklen_t = int;
namespace {
using NativeSocket = SOCKET;
int closeSocket(std::intptr_t s)
{
    return ::closesocket(SOCKET(s));
}
std::intptr_t openSocket()
{
    // WSAStartup runs once per program, inside a static initializer. If it fails, every later
    // openSocket returns -1.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return -1;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    return s == INVALID_SOCKET ? -1 : std::intptr_t(s);
}
} // namespace
#else
namespace {
using NativeSocket = int;
int closeSocket(std::intptr_t s)
{
    return ::close(int(s));
}
std::intptr_t openSocket()
{
    // SOCK_CLOEXEC keeps child processes, such as a dev server started afterwards, from inheriting
    // the socket and holding the port.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
} // namespace
#endif

ReservedPort::ReservedPort()
{
    // No SO_REUSEADDR: with it another socket could bind the port as well.
    m_fd = openSocket();
    // The port is left at 0, so bind lets the system choose one; getsockname then reads back which
    // port it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0
        || ::bind(NativeSocket(m_fd), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(NativeSocket(m_fd), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("no loopback port to reserve");
    // sin_port is in network byte order, so ntohs converts it before it is stored.
    m_port = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort()
{
    if (m_fd >= 0)
        closeSocket(m_fd);
}

bool ReservedPort::listenWith(QTcpServer &server)
{
    // On failure m_fd stays as it was, so the destructor still closes it.
    if (m_fd < 0 || ::listen(NativeSocket(m_fd), SOMAXCONN) != 0
        || !server.setSocketDescriptor(qintptr(m_fd)))
        return false;
    // After setSocketDescriptor the QTcpServer owns the descriptor. Setting -1 keeps this
    // destructor from closing it a second time.
    m_fd = -1; // the server's now
    return true;
}

std::uint16_t closedPort()
{
    // Constructed on the first call and kept until exit, so every call returns the same port and
    // it stays bound without listening.
    static const ReservedPort reserved;
    return reserved.port();
}

} // namespace qvtest
