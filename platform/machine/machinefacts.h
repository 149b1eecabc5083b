#pragma once

// Machine identity, the other facts about the computer that travel in the
// login record, and the per-user folders. The rules built on the facts are
// the same on every system (machinefacts.cpp); only the queries behind
// systemMachineFacts() differ (machinefacts_<system>.cpp). Nothing here keeps
// state between calls.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

// What the operating system tells about this computer. The rules built on
// these answers do not depend on the platform; tests feed their own facts.
class MachineFacts
{
public:
    struct AdapterStatus
    {
        bool answered = false; // the adapter reported its status
        QByteArray address;    // its hardware address, first six bytes count
    };

    virtual ~MachineFacts() = default;

    // Serial number of the first physical disk as reported; may throw.
    virtual QString diskSerialRaw() const = 0;
    // Network adapters in the system's enumeration order, loopback excluded.
    virtual QList<AdapterStatus> adapters() const = 0;
    virtual QString computerNameRaw() const = 0;
    virtual QString userNameRaw() const = 0;
    virtual QString localHostName() const = 0;
    // Addresses of a host name; empty when it cannot be resolved.
    virtual QList<QHostAddress> resolve(const QString &hostName) const = 0;
    // The per-user roaming settings folder; empty when the system cannot tell.
    virtual QString roamingAppDataRoot() const = 0;
    // The personal documents folder; empty when the system cannot tell.
    virtual QString documentsRoot() const = 0;
    // Creates one folder level; false when that failed.
    virtual bool makeFolder(const QString &path) const = 0;
    virtual bool folderExists(const QString &path) const = 0;
};

// The facts of the computer the program runs on.
const MachineFacts &systemMachineFacts();
// What the functions below use by default: the system's facts, or those a
// test put in place (nullptr restores the system's). Tests on Windows need
// it for the per-user folders, which no environment variable moves there.
const MachineFacts &currentMachineFacts();
void SetCurrentMachineFacts(const MachineFacts *facts);

// Two disks of the distributor's own computers that present one identity.
struct MachineIdAliasTable
{
    const char *serials[2];
    const char *identity;
};
inline constexpr MachineIdAliasTable MachineIdAliases{{"WDZ4K7M29XQ31BT", "S3R8N0PLA6C5KJV"},
                                                      "804215396027"};

QString DiskSerialNumber(const MachineFacts &facts = currentMachineFacts());
QString MacAddress(const MachineFacts &facts = currentMachineFacts());
QString MachineId(const MachineFacts &facts = currentMachineFacts());
QString ComputerName(const MachineFacts &facts = currentMachineFacts());
QString WindowsUserName(const MachineFacts &facts = currentMachineFacts());
QString LocalIpAddress(const MachineFacts &facts = currentMachineFacts());
QString AppDataFolder(const MachineFacts &facts = currentMachineFacts());
QString DocumentsFolder(const MachineFacts &facts = currentMachineFacts());

// The WMI query for the serial number of physical disk 0.
QString DiskSerialQuery();

#ifdef Q_OS_WIN
// Hands a file to the shell's "open" verb with its parameters, shown normally.
bool ShellOpen(const QString &file, const QString &parameters);
#endif
