// The saved lists on a computer whose Qt has no SQLite driver (a Qt
// installed without its plugins): every call says so, and the dialog shows
// it and stays usable. The drivers are hidden by pointing Qt's plugin search
// at an empty folder before anything of SQL is loaded.

#include "errors.h"
#include "messageseam.h"
#include "savedlists.h"
#include "savedlistscalls.h"
#include "savedlistsdialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Missing
    = QStringLiteral("Kayıtlı listeler bu bilgisayarda açılamıyor: veritabanı sürücüsü eksik.");

class WithoutSqlDriver : public ::testing::Test
{
protected:
    // For the whole program and never put back: Qt's plugin factory keeps
    // the drivers it once found, whatever the paths are later.
    static void SetUpTestSuite()
    {
        static QTemporaryDir plugins; // no sqldrivers folder in it
        ASSERT_TRUE(plugins.isValid());
        QCoreApplication::setLibraryPaths({plugins.path()});
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qv::MessageSeam::clear();
    }
    void TearDown() override { qv::MessageSeam::clear(); }

    QTemporaryDir dir;
};

TEST_F(WithoutSqlDriver, EveryCallSaysTheDriverIsMissingAndNoFileIsMade)
{
    const QString path = dir.filePath(QStringLiteral("listelerim.sqlite"));
    SavedLists store(path);
    const SavedListOwner owner{QStringLiteral("BAYI1"), 100};
    const auto calls = everyStoreCall(store, owner, QDir(dir.path()));
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        QString error;
        try {
            call();
        } catch (const qv::Error &e) {
            error = e.message();
        }
        EXPECT_EQ(error, Missing) << "the SQLite driver was found although Qt's plugin search "
                                     "was pointed at an empty folder";
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WithoutSqlDriver, TheDialogShowsItAndStaysUsable)
{
    SavedLists store(dir.filePath(QStringLiteral("listelerim.sqlite")));
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    SavedListsDialog d(store, QStringLiteral("BAYI1"), 100);
    d.pageLines = [] {
        return QList<SavedListLine>{{QStringLiteral("P"), 1, {}}};
    };
    d.show();
    d.nameEdit()->setText(QStringLiteral("Liste"));
    d.savePageButton()->click();
    QStringList texts;
    for (const qv::DialogRecord &r : qv::MessageSeam::shown())
        texts << r.text;
    // Once on opening (the lists), once for the save (asking about the name).
    ASSERT_EQ(texts.size(), 2);
    for (const QString &t : texts)
        EXPECT_TRUE(t.endsWith(Missing)) << t.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.table()->rowCount(), 0);
}

} // namespace
