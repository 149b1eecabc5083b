// Starts development servers for tests that run where the server cannot (the
// Windows tests under Wine) and answers for them. One request per
// connection: a line of tab-separated words, the command first; the answer is
// "ok" or "error", a newline and the text, then the broker closes.
//   start <server arguments...>   -> "<id> <port> <web port>"
//   log|running|exitcode|pid|dbpath|kill|stop|release <id>
#include "devserverfixture.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>

namespace {

std::atomic<bool> g_quit{false};

class Broker
{
public:
    QByteArray handle(const QStringList &words)
    {
        const QString command = words.value(0);
        if (command == QLatin1String("start")) {
            auto server = std::make_unique<qvtest::DevServer>(words.mid(1));
            const int id = ++m_last;
            const QString answer
                = QStringLiteral("%1 %2 %3").arg(id).arg(server->port()).arg(server->webPort());
            m_servers[id] = std::move(server);
            return answer.toUtf8();
        }
        const auto it = m_servers.find(words.value(1).toInt());
        if (it == m_servers.end())
            throw std::runtime_error("no such server");
        qvtest::DevServer &server = *it->second;
        if (command == QLatin1String("log"))
            return server.log().toUtf8();
        if (command == QLatin1String("running"))
            return server.running() ? "1" : "0";
        if (command == QLatin1String("exitcode"))
            return QByteArray::number(server.exitCode());
        if (command == QLatin1String("pid"))
            return QByteArray::number(server.pid());
        if (command == QLatin1String("dbpath"))
            return server.databasePath().toUtf8();
        if (command == QLatin1String("kill"))
            server.kill();
        else if (command == QLatin1String("stop"))
            server.stop();
        else if (command == QLatin1String("release"))
            m_servers.erase(it);
        else
            throw std::runtime_error("unknown command");
        return {};
    }

    void serve(QTcpSocket &socket)
    {
        QByteArray line;
        while (!line.contains('\n') && socket.waitForReadyRead(30000))
            line += socket.readAll();
        QByteArray reply;
        try {
            const QStringList words = QString::fromUtf8(line.trimmed()).split(u'\t');
            reply = "ok\n" + handle(words);
        } catch (const std::exception &e) {
            reply = QByteArray("error\n") + e.what();
        }
        socket.write(reply);
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(30000);
    }

private:
    std::map<int, std::unique_ptr<qvtest::DevServer>> m_servers;
    int m_last = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype portAt = args.indexOf(QStringLiteral("--port"));
    const quint16 port = portAt >= 0 ? quint16(args.value(portAt + 1).toUInt()) : 0;

    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(listener.errorString()));
        return 1;
    }
    Broker broker;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            broker.serve(*socket);
            socket->deleteLater();
        }
    });
    // Ends cleanly on SIGTERM/SIGINT so that every server it started stops too.
    std::signal(SIGTERM, [](int) { g_quit = true; });
    std::signal(SIGINT, [](int) { g_quit = true; });
    QTimer quitCheck;
    QObject::connect(&quitCheck, &QTimer::timeout, [&] {
        if (g_quit)
            app.quit();
    });
    quitCheck.start(100);

    std::printf("broker on 127.0.0.1:%u\n", unsigned(listener.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
