#include "machinefacts.h"

#include <atomic>

namespace {

const QString kZeroMac = QStringLiteral("00-00-00-00-00-00");

std::atomic<const MachineFacts *> g_current{nullptr};

} // namespace

const MachineFacts &currentMachineFacts()
{
    const MachineFacts *facts = g_current.load();
    return facts ? *facts : systemMachineFacts();
}

void SetCurrentMachineFacts(const MachineFacts *facts)
{
    g_current.store(facts);
}

QString DiskSerialNumber(const MachineFacts &facts)
{
    return facts.diskSerialRaw().toUpper();
}

QString MacAddress(const MachineFacts &facts)
{
    QString text;
    const auto adapters = facts.adapters();
    for (const MachineFacts::AdapterStatus &adapter : adapters) {
        if (adapter.answered) {
            QStringList parts;
            for (int i = 0; i < 6; ++i) {
                const auto byte
                    = i < adapter.address.size() ? quint8(adapter.address.at(i)) : quint8(0);
                parts.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
            }
            text = parts.join(u'-');
        }
        // An all-zero address may be a virtual adapter; a later one may be real.
        if (text != kZeroMac)
            break;
    }
    return text;
}

QString MachineId(const MachineFacts &facts)
{
    QString id;
    try {
        id = DiskSerialNumber(facts).trimmed();
    } catch (...) {
        id.clear();
    }
    if (id.isEmpty()) {
        try {
            id = MacAddress(facts).trimmed();
        } catch (...) {
            id.clear();
        }
    }
    id.remove(u' ');
    for (const char *serial : MachineIdAliases.serials)
        if (id == QLatin1String(serial))
            return QString::fromLatin1(MachineIdAliases.identity);
    return id;
}

QString ComputerName(const MachineFacts &facts)
{
    // NetBIOS names have at most 15 characters.
    return facts.computerNameRaw().left(15);
}

QString WindowsUserName(const MachineFacts &facts)
{
    // The query's buffer holds 256 characters with the terminator; a longer
    // name makes the query fail.
    const QString name = facts.userNameRaw();
    return name.size() > 255 ? QString() : name;
}

QString LocalIpAddress(const MachineFacts &facts)
{
    const QString fallback = QStringLiteral("127.0.0.1");
    const QString host = facts.localHostName();
    if (host.isEmpty())
        return fallback;
    const auto addresses = facts.resolve(host);
    for (const QHostAddress &address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return fallback;
}

QString AppDataFolder(const MachineFacts &facts)
{
    // An unknown root leaves the folder at the root of the file system.
    const QString path = facts.roamingAppDataRoot() + QStringLiteral("/quorvelb2b");
    if (!facts.folderExists(path))
        facts.makeFolder(path);
    return path;
}

QString DocumentsFolder(const MachineFacts &facts)
{
    return facts.documentsRoot();
}

QString DiskSerialQuery()
{
    // The device name as a WQL string literal: quoted, every backslash doubled.
    QString device = QStringLiteral(R"(\\.\PHYSICALDRIVE0)");
    device.replace(u'\\', QStringLiteral(R"(\\)"));
    return QStringLiteral("SELECT SerialNumber FROM Win32_DiskDrive WHERE DeviceID=\"") + device
           + u'"';
}
