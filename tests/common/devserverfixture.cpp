#include "devserverfixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qvtest {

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

DevServer::DevServer(const QStringList &extraArgs)
{
    QStringList args{QStringLiteral("--port"),
                     QStringLiteral("0"),
                     QStringLiteral("--web-port"),
                     QStringLiteral("0"),
                     QStringLiteral("--db"),
                     databasePath()};
    args += extraArgs;
    // A small catalogue keeps start-up quick; tests that need more say so.
    if (!extraArgs.contains(QStringLiteral("--seed-stock")))
        args += {QStringLiteral("--seed-stock"), QStringLiteral("500")};

    const std::string program = executable().toStdString();
    std::vector<std::string> argStore{program};
    for (const QString &a : args)
        argStore.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("dev server: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("dev server did not start: " + program);
    }
    m_pid = pid;
    m_reader = std::thread([this, fd = fds[0]] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(m_logMutex);
                m_output.append(buffer, std::size_t(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break; // the server and every child of it have closed the pipe
            }
        }
        ::close(fd);
    });

    // The server prints "listening on <address>:<port>" once it accepts calls.
    static const QRegularExpression re(QStringLiteral("listening on [^\\s:]+:(\\d+)"));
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
        ::usleep(10000);
    }
    stop();
    if (m_reader.joinable())
        m_reader.join();
    throw std::runtime_error("dev server did not come up: " + log().toStdString());
}

DevServer::~DevServer()
{
    stop();
    if (m_reader.joinable())
        m_reader.join();
}

bool DevServer::waitForExit(int timeoutMs) const
{
    if (m_pid <= 0 || m_exited)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_exited = true;
            m_status = status;
            return true;
        }
        if (deadline.hasExpired())
            return false;
        ::usleep(5000);
    }
}

bool DevServer::running() const
{
    return m_pid > 0 && !waitForExit(0);
}

int DevServer::exitCode() const
{
    if (m_pid <= 0 || !waitForExit(0) || !WIFEXITED(m_status))
        return -1;
    return WEXITSTATUS(m_status);
}

QString DevServer::databasePath() const
{
    return m_dir.filePath(QStringLiteral("devserver.sqlite"));
}

QString DevServer::log() const
{
    // Once the server has ended, its last words are in the pipe: read them all.
    if (!running() && m_reader.joinable())
        m_reader.join();
    std::lock_guard lock(m_logMutex);
    return QString::fromUtf8(m_output.data(), qsizetype(m_output.size()));
}

QString DevServer::waitForLog(const QString &text, qsizetype from, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const bool ended = !running(); // then log() has all it will ever have
        const QString part = log().mid(from);
        if (part.contains(text) || ended || deadline.hasExpired())
            return part;
        ::usleep(10000);
    }
}

bool DevServer::syncLog() const
{
    static std::atomic<int> markers{0};
    const QByteArray target = "/qvtest-sync-" + QByteArray::number(++markers);
    const qsizetype from = log().size();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_webPort);
    if (!socket.waitForConnected(30000))
        return false;
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The reply comes after the line was written; the wait below covers the pipe.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        socket.readAll();
    const QString line
        = QStringLiteral("web GET ") + QString::fromLatin1(target) + QLatin1Char(' ');
    return waitForLog(line, from).contains(line);
}

void DevServer::kill()
{
    if (running()) {
        ::kill(m_pid, SIGKILL);
        waitForExit(30000);
    }
}

void DevServer::stop()
{
    if (running()) {
        ::kill(m_pid, SIGTERM);
        // A busy machine may take its time; the bounds only catch a hang.
        if (!waitForExit(60000)) {
            ::kill(m_pid, SIGKILL);
            waitForExit(30000);
        }
    }
}

ReservedPort::ReservedPort()
{
    // No SO_REUSEADDR: with it another socket could bind the port as well.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("no loopback port to reserve");
    m_port = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ReservedPort::listenWith(QTcpServer &server)
{
    if (m_fd < 0 || ::listen(m_fd, SOMAXCONN) != 0 || !server.setSocketDescriptor(m_fd))
        return false;
    m_fd = -1; // the server's now
    return true;
}

std::uint16_t closedPort()
{
    static const ReservedPort reserved;
    return reserved.port();
}

} // namespace qvtest
