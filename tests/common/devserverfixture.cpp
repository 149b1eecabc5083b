#include "devserverfixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    std::vector<std::string> argText;
    for (const QString &a : args)
        argText.push_back(a.toStdString());
    try {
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
    return m_process ? m_process->exitCode() : -1;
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
    if (m_process)
        m_process->kill();
}

void DevServer::stop()
{
    if (m_process)
        m_process->stop();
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
