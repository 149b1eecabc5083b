// quorvel-devserver: the development application server.

#include "demoadmin.h"
#include "devserver.h"
#include "errors.h"
#include "webpages.h"
#include "website.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <pthread.h>

// Starts the RPC server and the web site, then blocks until SIGINT or SIGTERM and stops both, the
// web site first. It exits with 2 for bad ports or TLS options, 1 when the server cannot start,
// and 0 after a stop signal.
int main(int argc, char **argv)
{
    // Pictures are drawn with QPainter; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Block the stop signals before any thread starts, so that only the
    // sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads created later inherit this mask, so the signals stay pending until sigwait takes
    // them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A peer closing its socket mid-write then gives a write error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // A GUI application is needed for the painting. The offscreen platform set above lets it start
    // without a display.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvel B2B development application server"));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("TCP port (0: any free one)."),
                                     QStringLiteral("port"),
                                     QStringLiteral("9090"));
    const QCommandLineOption addrOpt(QStringLiteral("address"),
                                     QStringLiteral("Address to listen on."),
                                     QStringLiteral("address"),
                                     QStringLiteral("127.0.0.1"));
    const QCommandLineOption dbOpt(
        QStringLiteral("db"), QStringLiteral("SQLite database file."), QStringLiteral("path"));
    const QCommandLineOption seedOpt(QStringLiteral("seed-stock"),
                                     QStringLiteral("Stock items seeded into a new database."),
                                     QStringLiteral("count"),
                                     QStringLiteral("20000"));
    const QCommandLineOption limitOpt(
        QStringLiteral("search-limit"),
        QStringLiteral("Most rows one stock search returns (0: all)."),
        QStringLiteral("rows"),
        QStringLiteral("2000"));
    const QCommandLineOption autoRegOpt(
        QStringLiteral("auto-register"),
        QStringLiteral("Register unknown computers to the demo dealer."));
    const QCommandLineOption webPortOpt(
        QStringLiteral("web-port"),
        QStringLiteral("TCP port of the web-site stand-in (0: any free one)."),
        QStringLiteral("port"),
        QStringLiteral("9091"));
    const QCommandLineOption installerOpt(
        QStringLiteral("installer"),
        QStringLiteral("Serve this installer for the update (e.g. build-win/QuorvelSetup.exe) "
                       "whenever the file exists."),
        QStringLiteral("file"));
    const QCommandLineOption versionOpt(
        QStringLiteral("program-version"),
        QStringLiteral("Program version the server reports (the client is 4; 5 makes it update)."),
        QStringLiteral("n"),
        QStringLiteral("4"));
    const QCommandLineOption registerOpt(
        QStringLiteral("register-machine"),
        QStringLiteral(
            "Register a computer as a copy of a demo user, e.g. MACHINEID=SATICI1 (repeatable)."),
        QStringLiteral("id=user"));
    const QCommandLineOption tlsCertOpt(
        QStringLiteral("tls-cert"),
        QStringLiteral("Serve the methods over HTTPS with this certificate chain (PEM); needs "
                       "--tls-key."),
        QStringLiteral("file"));
    const QCommandLineOption tlsKeyOpt(QStringLiteral("tls-key"),
                                       QStringLiteral("Private key (PEM) of --tls-cert."),
                                       QStringLiteral("file"));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"),
                                      QStringLiteral("No log line per call."));
    parser.addOptions({portOpt,
                       addrOpt,
                       dbOpt,
                       seedOpt,
                       limitOpt,
                       autoRegOpt,
                       webPortOpt,
                       versionOpt,
                       installerOpt,
                       registerOpt,
                       tlsCertOpt,
                       tlsKeyOpt,
                       quietOpt});
    parser.process(app);

    bool ok = false;
    // toUInt fails on negative or non-numeric text. 0 is accepted, and 70000 parses but is refused
    // by the range check.
    const uint port = parser.value(portOpt).toUInt(&ok);
    bool webOk = false;
    const uint webPort = parser.value(webPortOpt).toUInt(&webOk);
    if (!ok || port > 65535 || !webOk || webPort > 65535) {
        std::cerr << "invalid --port or --web-port\n";
        return 2;
    }

    qv::DevServerOptions options;
    options.address = parser.value(addrOpt).toStdString();
    options.port = std::uint16_t(port);
    options.autoRegister = parser.isSet(autoRegOpt);
    // Giving only one of the two files is an error.
    if (parser.isSet(tlsCertOpt) != parser.isSet(tlsKeyOpt)) {
        std::cerr << "--tls-cert and --tls-key go together\n";
        return 2;
    }
    options.tlsCertificateFile = parser.value(tlsCertOpt).toStdString();
    options.tlsPrivateKeyFile = parser.value(tlsKeyOpt).toStdString();
    options.database.path = parser.isSet(dbOpt) ? parser.value(dbOpt) : qv::defaultDatabasePath();
    // toInt gives 0 for text that does not parse, with no error.
    options.database.stockCount = parser.value(seedOpt).toInt();
    options.database.searchLimit = parser.value(limitOpt).toInt();

    // Declared before server and site, so it outlives both loggers that capture it by reference.
    std::mutex logMutex;
    // Each line gets a millisecond timestamp. The mutex keeps lines from callers on several
    // threads from mixing, and the flush makes each line appear at once.
    auto log = [&logMutex](const std::string &line) {
        const std::string stamp = QDateTime::currentDateTime()
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                      .toStdString();
        std::lock_guard lock(logMutex);
        std::fprintf(stdout, "%s %s\n", stamp.c_str(), line.c_str());
        std::fflush(stdout);
    };

    qv::DevServer server(options);
    if (!parser.isSet(quietOpt))
        server.setLogger(log);
    try {
        log("database " + options.database.path.toStdString());
        server.start();
        // Must follow start, because start creates the database that server.database() returns.
        qv::setProgramVersion(server.database(), parser.value(versionOpt).toInt());
        for (const QString &r : parser.values(registerOpt)) {
            // The last '=' splits the id from the user, so an id may contain '=' but a user name
            // may not. No '=' or an empty id aborts startup. Example: A=B=SATICI1 registers A=B as
            // SATICI1.
            const qsizetype eq = r.lastIndexOf(QLatin1Char('='));
            if (eq <= 0)
                throw qv::Error(QStringLiteral("--register-machine wants ID=USER, got %1").arg(r));
            qv::registerMachineAs(server.database(), r.left(eq), r.mid(eq + 1));
            log("registered " + r.toStdString());
        }
    } catch (const std::exception &e) {
        log(std::string("cannot start: ") + e.what());
        return 1;
    }
    if (parser.isSet(installerOpt))
        qv::setInstallerFile(parser.value(installerOpt));
    qv::WebSite site(server.database());
    if (!parser.isSet(quietOpt))
        site.setLogger(log);
    // A web-site failure is only logged, and the RPC server keeps running.
    try {
        site.start(options.address, std::uint16_t(webPort));
        log("web site on " + options.address + ":" + std::to_string(site.port()));
    } catch (const std::exception &e) {
        log(std::string("web site not started: ") + e.what());
    }
    if (server.database().seededOnOpen())
        log("seeded a new database in " + std::to_string(server.database().seedSeconds()) + " s");
    log("listening on " + server.address() + ":" + std::to_string(server.port())
        + (options.tlsCertificateFile.empty() ? "" : " (TLS)"));

    int sig = 0;
    // Blocks the main thread until a stop signal arrives; the Qt event loop is never run.
    sigwait(&stopSignals, &sig);
    log(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    site.stop();
    server.stop();
    log("stopped");
    return 0;
}
