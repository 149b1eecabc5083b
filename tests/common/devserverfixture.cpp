#include "devserverfixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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
    QDeadlineTimer deadline(60000);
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

std::uint16_t closedPort()
{
    return qvchild::freePort();
}

} // namespace qvtest
