#pragma once

// A computer whose identity is a known disk serial, for the windows that
// send the machine identity: their tests then run alike everywhere, also in
// a container with no disk serial and no network card. Everything else is
// this computer's.

#include "machinefacts.h"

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
