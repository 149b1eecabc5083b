// Prints the machine identity the client sends at login, so that the demo
// can register this computer on the development server. With --facts it
// prints every fact the identity and the login record are built from.
#include "machinefacts.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

void print(const char *name, const QString &value)
{
    std::printf("%-18s %s\n", name, value.toUtf8().constData());
}

QString diskSerialOrError()
{
    try {
        return QStringLiteral("\"%1\"").arg(DiskSerialNumber());
    } catch (const std::exception &e) {
        return QStringLiteral("(error: %1)").arg(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!app.arguments().contains(QStringLiteral("--facts"))) {
        std::printf("%s\n", MachineId().toUtf8().constData());
        return 0;
    }
    QStringList adapters;
    for (const MachineFacts::AdapterStatus &a : systemMachineFacts().adapters())
        adapters.append(a.answered ? QString::fromLatin1(a.address.toHex('-')).toUpper()
                                   : QStringLiteral("(no status)"));
    print("MachineId", QStringLiteral("\"%1\"").arg(MachineId()));
    print("DiskSerialNumber", diskSerialOrError());
    print("MacAddress", QStringLiteral("\"%1\"").arg(MacAddress()));
    print("adapters", adapters.isEmpty() ? QStringLiteral("(none)") : adapters.join(u' '));
    print("ComputerName", ComputerName());
    print("WindowsUserName", WindowsUserName());
    print("LocalIpAddress", LocalIpAddress());
    print("AppDataFolder", AppDataFolder());
    print("DocumentsFolder", DocumentsFolder());
    return 0;
}
