#pragma once

// A computer whose identity is a known disk serial, for the windows that
// send the machine identity: their tests then run alike everywhere, also in
// a container with no disk serial and no network card. Everything else is
// this computer's.

#include "machinefacts.h"

#include <QDir>

namespace qvtest {

class TestMachine final : public MachineFacts
{
public:
    QString diskSerialRaw() const override { return QStringLiteral("QVTEST-DISK-0001"); }
    QList<AdapterStatus> adapters() const override { return {}; }
    QString computerNameRaw() const override { return real().computerNameRaw(); }
    QString userNameRaw() const override { return real().userNameRaw(); }
    QString localHostName() const override { return real().localHostName(); }
    QList<QHostAddress> resolve(const QString &hostName) const override
    {
        return real().resolve(hostName);
    }
    QString roamingAppDataRoot() const override { return real().roamingAppDataRoot(); }
    QString documentsRoot() const override { return real().documentsRoot(); }
    bool makeFolder(const QString &path) const override { return real().makeFolder(path); }
    bool folderExists(const QString &path) const override { return real().folderExists(path); }

private:
    static const MachineFacts &real() { return systemMachineFacts(); }
};

} // namespace qvtest

namespace qvtest {

// This computer with its per-user folders (settings, documents) inside a
// folder of the test's own, in place of the system's facts while it lives.
// Linux tests move them with XDG_CONFIG_HOME and HOME; Windows asks the shell,
// which no environment variable moves.
class MachineWithFoldersIn final : public MachineFacts
{
public:
    explicit MachineWithFoldersIn(const QString &root, bool withDocuments = true)
        : m_root(root)
    {
        QDir(root).mkpath(QStringLiteral("AppData"));
        if (withDocuments)
            QDir(root).mkpath(QStringLiteral("Documents"));
        SetCurrentMachineFacts(this);
    }
    ~MachineWithFoldersIn() override { SetCurrentMachineFacts(nullptr); }
    MachineWithFoldersIn(const MachineWithFoldersIn &) = delete;
    MachineWithFoldersIn &operator=(const MachineWithFoldersIn &) = delete;

    QString diskSerialRaw() const override { return real().diskSerialRaw(); }
    QList<AdapterStatus> adapters() const override { return real().adapters(); }
    QString computerNameRaw() const override { return real().computerNameRaw(); }
    QString userNameRaw() const override { return real().userNameRaw(); }
    QString localHostName() const override { return real().localHostName(); }
    QList<QHostAddress> resolve(const QString &hostName) const override
    {
        return real().resolve(hostName);
    }
    QString roamingAppDataRoot() const override { return m_root + QStringLiteral("/AppData"); }
    QString documentsRoot() const override { return m_root + QStringLiteral("/Documents"); }
    bool makeFolder(const QString &path) const override { return real().makeFolder(path); }
    bool folderExists(const QString &path) const override { return real().folderExists(path); }

private:
    static const MachineFacts &real() { return systemMachineFacts(); }
    QString m_root;
};

} // namespace qvtest
