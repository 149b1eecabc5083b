#pragma once

// Starts the real development server executable on a free loopback port with
// a fresh temporary database, and stops it again. The server runs on Linux
// only: a Windows test asks a broker on the Linux side (devserverbroker.cpp,
// its address in QV_DEVSERVER_BROKER) to start and stop one for it.

#ifndef _WIN32
#include "childprocess.h"
#endif

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

class QTcpServer;

namespace qvtest {

class DevServer
{
public:
    // extraArgs go to the server, e.g. {"--seed-stock", "200"}.
    explicit DevServer(const QStringList &extraArgs = {});
    ~DevServer();

    bool running() const;
    std::uint16_t port() const { return m_port; }
    std::uint16_t webPort() const { return m_webPort; } // the web-site stand-in; 0 when none
    QString databasePath() const;
    QString log() const; // what the server wrote so far
    // A line reaches us through a pipe a moment after the reply it belongs
    // to. Waits until the log from `from` on holds `text` and returns that
    // part, or what came of it within timeoutMs.
    QString waitForLog(const QString &text, qsizetype from = 0, int timeoutMs = 30000) const;
    // Waits until every call answered so far has its line in the log: the
    // server logs each request before it answers, all into one stream, so
    // once a marker request of ours is in, everything before it is too.
    bool syncLog() const;
    qint64 pid() const;

    void kill();          // drops every connection at once
    void stop();          // SIGTERM and wait
    int exitCode() const; // -1 while running or when killed by a signal

    static QString executable();

private:
    QTemporaryDir m_dir;
#ifdef _WIN32
    // The broker's request: a command with its arguments, its answer.
    QString ask(const QStringList &command) const;
    QString m_remote; // the broker's name for our server
#else
    std::unique_ptr<qvchild::ChildProcess> m_process;
#endif
    std::uint16_t m_port = 0;
    std::uint16_t m_webPort = 0;
};

// A loopback port that refuses connections while this lives: bound, not
// listening and not shared, so that no other program (a dev server of a test
// running beside this one) can take it meanwhile.
class ReservedPort
{
public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort &) = delete;
    ReservedPort &operator=(const ReservedPort &) = delete;

    std::uint16_t port() const { return m_port; }
    // Starts listening on the port and hands the socket to the server.
    bool listenWith(QTcpServer &server);

private:
    std::intptr_t m_fd = -1;
    std::uint16_t m_port = 0;
};

// A loopback port nothing listens on, the same one for the whole program.
std::uint16_t closedPort();

} // namespace qvtest
