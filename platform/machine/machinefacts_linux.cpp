// The machine facts of a Linux desktop.
#include "machinefacts.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

QString readTrimmedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Block devices that are not physical disks of the machine.
bool isVirtualBlockDevice(const QString &name)
{
    static const char *const prefixes[]
        = {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd", "mtd"};
    for (const char *prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Linux: the first non-removable disk in /sys/block stands for physical disk
// 0. Its serial comes from sysfs (NVMe, virtio) or from udev's database; both
// are readable without root, unlike the SCSI inquiry pages.
class LinuxMachineFacts final : public MachineFacts
{
public:
    QString diskSerialRaw() const override
    {
        const QDir block(QStringLiteral("/sys/block"));
        const QStringList names = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString dir = block.filePath(name);
            if (isVirtualBlockDevice(name) || !QFileInfo::exists(dir + QStringLiteral("/device"))
                || readTrimmedFile(dir + QStringLiteral("/removable")) == QLatin1String("1"))
                continue;
            for (const char *file : {"/device/serial", "/serial"}) {
                const QString serial = readTrimmedFile(dir + QLatin1String(file));
                if (!serial.isEmpty())
                    return serial;
            }
            const QString dev = readTrimmedFile(dir + QStringLiteral("/dev"));
            QFile udev(QStringLiteral("/run/udev/data/b") + dev);
            if (!dev.isEmpty() && udev.open(QIODevice::ReadOnly)) {
                const QStringList lines = QString::fromUtf8(udev.readAll()).split(u'\n');
                for (const char *key : {"E:ID_SERIAL_SHORT=", "E:ID_SERIAL="}) {
                    for (const QString &line : lines)
                        if (line.startsWith(QLatin1String(key)))
                            return line.mid(int(qstrlen(key)));
                }
            }
            return {}; // the first disk only
        }
        return {};
    }

    QList<AdapterStatus> adapters() const override
    {
        QList<AdapterStatus> result;
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &nic : interfaces) {
            if (nic.flags().testFlag(QNetworkInterface::IsLoopBack))
                continue;
            QString hex = nic.hardwareAddress();
            hex.remove(u':');
            if (hex.isEmpty())
                continue; // tunnels and the like are no LAN adapters
            result.append({true, QByteArray::fromHex(hex.toLatin1())});
        }
        return result;
    }

    QString computerNameRaw() const override { return QSysInfo::machineHostName(); }

    QString userNameRaw() const override
    {
        if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
        return QString::fromLocal8Bit(qgetenv("USER"));
    }

    QString localHostName() const override { return QHostInfo::localHostName(); }

    QList<QHostAddress> resolve(const QString &hostName) const override
    {
        const QHostInfo info = QHostInfo::fromName(hostName);
        if (info.error() != QHostInfo::NoError)
            return {};
        return info.addresses();
    }

    QString roamingAppDataRoot() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }

    QString documentsRoot() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }

    // Unlike the Windows roaming folder, ~/.config may not exist yet on a
    // fresh account; settings written there must not be lost.
    bool makeFolder(const QString &path) const override { return QDir().mkpath(path); }
    bool folderExists(const QString &path) const override { return QDir(path).exists(); }
};

} // namespace

const MachineFacts &systemMachineFacts()
{
    static const LinuxMachineFacts facts;
    return facts;
}
