/*
 * Wires the development database to the RPC server. start creates the database on its first call,
 * registers the three method groups against it, sets TLS when either file is named, and begins
 * listening. stop and the destructor only stop the RPC server, so the database stays until the
 * DevServer itself goes.
 */
#include "devserver.h"

#include "methods.h"

#include <QDir>
#include <QStandardPaths>

namespace qv {

DevServer::DevServer(DevServerOptions options)
    : m_options(std::move(options))
{}

DevServer::~DevServer()
{
    stop();
}

void DevServer::start()
{
    if (!m_db)
        m_db = std::make_unique<DevDatabase>(m_options.database);
    registerMethods();
    // Either file being set is enough to call setTls; main rejects giving only one of them.
    if (!m_options.tlsCertificateFile.empty() || !m_options.tlsPrivateKeyFile.empty())
        m_rpc.setTls(m_options.tlsCertificateFile, m_options.tlsPrivateKeyFile);
    m_rpc.start(m_options.address, m_options.port);
}

void DevServer::stop()
{
    m_rpc.stop();
}

std::uint16_t DevServer::port() const
{
    return m_rpc.port();
}

std::string DevServer::address() const
{
    return m_rpc.address();
}

void DevServer::setLogger(std::function<void(const std::string &)> logger)
{
    // The logger is kept here and is also handed to the RPC server.
    m_logger = logger;
    m_rpc.setLogger(std::move(logger));
}

void DevServer::registerMethods()
{
    devmethods::registerLoginAndStockMethods(m_rpc, *m_db, m_options);
    devmethods::registerCatalogueAndOrderMethods(m_rpc, *m_db, m_options);
    devmethods::registerAccountAndPromotionMethods(m_rpc, *m_db, m_options);
}

QString defaultDatabasePath()
{
    // Falls back to the home folder when Qt reports no writable data location. The folder is
    // created if missing, giving <base>/quorvelb2b-devserver/devserver.sqlite.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    const QString dir = base + QStringLiteral("/quorvelb2b-devserver");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/devserver.sqlite");
}

} // namespace qv
