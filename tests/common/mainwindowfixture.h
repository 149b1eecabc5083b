#pragma once

// A main window signed in against a running development server, for the
// tests of its pages. Header only: the test links the client library.

#include "Unit1.h"

#include "baglantiu.h"
#include "connection.h"
#include "devserverfixture.h"
#include "exitseam.h"
#include "loginrecord.h"
#include "messageseam.h"
#include "proxim.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace qvtest {

inline void pointAt(qv::SQLConnection &c, std::uint16_t port)
{
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(port);
}

// The login record the server keeps for a registered computer.
// An empty record when it knows none.
inline std::unique_ptr<TSonucBilgisi> loginRecord(std::uint16_t port, const QString &machineId)
{
    qv::SQLConnection c;
    pointAt(c, port);
    auto record = std::make_unique<TSonucBilgisi>();
    ReadLoginRecord(c, machineId, *record);
    return record;
}

// Keeps the event loop running until the condition holds; a safety net
// against a hang, not a measured time.
inline bool waitUntil(const std::function<bool()> &done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// One SQL statement on the server's database file, for arranging data and
// reading what arrived. Returns the first column of the first row.
inline QVariant sql(const DevServer &server,
                    const QString &statement,
                    const QVariantList &values = {})
{
    const QString name = QUuid::createUuid().toString();
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.databasePath());
        db.open();
        QSqlQuery q(db);
        q.prepare(statement);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        if (q.next())
            result = q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

inline int count(const QList<qv::DialogRecord> &shown, const QString &text)
{
    int n = 0;
    for (const qv::DialogRecord &r : shown)
        n += r.text == text ? 1 : 0;
    return n;
}

class MainWindowOnServer
{
public:
    MainWindowOnServer(DevServer &server, const QString &machineId)
    {
        qv::MessageSeam::clear();
        qv::setTerminateHandler([this](int code) { exitCode = code; });
        form = std::make_unique<TForm1>();
        form->sbilgi = loginRecord(server.port(), machineId);
        pointAt(*form->bagc, server.port());
        form->resize(1350, 700);
        form->show();
        QApplication::processEvents();
    }
    ~MainWindowOnServer()
    {
        idle();
        form->hide();
        form.reset();
        qv::setTerminateHandler(nullptr);
        qv::MessageSeam::clear();
    }

    bool idle()
    {
        return waitUntil([this] {
            return !form
                   || (!form->stockSearchRunning() && !form->basketLoading()
                       && !form->newItemsLoading() && !form->campaignItemsLoading());
        });
    }

    template<typename T>
    T *find(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }

    QString caption(QWidget *page) const
    {
        return form->sPageControl1->tabText(form->sPageControl1->indexOf(page));
    }

    std::unique_ptr<TForm1> form;
    std::optional<int> exitCode;
};

} // namespace qvtest
