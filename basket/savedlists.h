#pragma once

// "Listelerim": the lines of the quick-order page or of the basket kept
// under a name, per dealer user and account, in a SQLite file of the user's
// settings folder. Every call throws qv::Error with a Turkish text the user
// can read when the file cannot be used; nothing in the file is given up
// because of it.

#include <QDateTime>
#include <QList>
#include <QString>

class QSqlDatabase;

struct SavedListLine
{
    QString code; // the part number as the dealer wrote it
    int quantity = 1;
    QString name; // the item's name when known, for showing
};

inline bool operator==(const SavedListLine &a, const SavedListLine &b)
{
    return a.code == b.code && a.quantity == b.quantity && a.name == b.name;
}

struct SavedListInfo
{
    qint64 id = 0;
    QString name;
    QDateTime saved; // local time
    int lineCount = 0;
};

// Whose lists: the user as typed at login and the account number.
struct SavedListOwner
{
    QString user;
    int carino = 0;
};

class SavedLists
{
public:
    // The file is opened (and its tables made) at the first call.
    explicit SavedLists(const QString &path = defaultPath());
    ~SavedLists();
    SavedLists(const SavedLists &) = delete;
    SavedLists &operator=(const SavedLists &) = delete;

    // listelerim.sqlite in the application's settings folder.
    static QString defaultPath();
    const QString &path() const { return m_path; }

    // The owner's lists, by name in Turkish alphabetical order.
    QList<SavedListInfo> lists(const SavedListOwner &owner);
    // Saves the lines under the name (spaces trimmed, runs of them made
    // one): a new list, or the lines of the owner's list of that name
    // replaced. Returns the list's id.
    qint64 save(const SavedListOwner &owner,
                const QString &name,
                const QList<SavedListLine> &lines);
    QList<SavedListLine> load(qint64 id);
    // Refuses an empty name and one another list of the same owner has.
    void rename(qint64 id, const QString &newName);
    // A list already gone is no error.
    void remove(qint64 id);
    // Writes the list as a workbook ("Parça No", "Miktar", "Adı"); returns
    // the path written (its extension is made "xlsx").
    QString exportXlsx(qint64 id, const QString &path);

private:
    // The open connection with its tables made; throws qv::Error, or the SQL
    // failure that the public call turns into the user's text.
    QSqlDatabase database();

    QString m_path;
    QString m_connectionName;
    bool m_ready = false; // schema checked on this connection
};
