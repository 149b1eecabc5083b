// Where fetched documents go, and what the user hears when a step fails.
#include "documents.h"
#include "messageseam.h"
#include "testmachine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A MachineFacts whose documents root is chosen by each test; the other facts come from
// TestMachine, adapters and name lookups are empty, and folders are really made and checked on
// disk.
class MachineWithDocuments final : public MachineFacts
{
public:
    explicit MachineWithDocuments(QString root)
        : m_root(std::move(root))
    {}
    QString diskSerialRaw() const override { return m_base.diskSerialRaw(); }
    QList<AdapterStatus> adapters() const override { return {}; }
    QString computerNameRaw() const override { return m_base.computerNameRaw(); }
    QString userNameRaw() const override { return m_base.userNameRaw(); }
    QString localHostName() const override { return m_base.localHostName(); }
    QList<QHostAddress> resolve(const QString &) const override { return {}; }
    QString roamingAppDataRoot() const override { return m_base.roamingAppDataRoot(); }
    QString documentsRoot() const override { return m_root; }
    // QDir::mkdir makes only one level, so for the nested case below to pass,
    // PrepareDocumentsFolder must create each missing level in turn through this call.
    bool makeFolder(const QString &path) const override { return QDir().mkdir(path); }
    bool folderExists(const QString &path) const override { return QDir(path).exists(); }

private:
    qvtest::TestMachine m_base;
    QString m_root;
};

class Documents : public ::testing::Test
{
protected:
    // Every dialog is answered OK automatically and recorded by MessageSeam, so failures are read
    // back through told() and nothing blocks the test.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
    }
    void TearDown() override
    {
        // Resets the opener and the dialog answers so that one test's settings do not leak into
        // the next.
        qv::SetDocumentOpener(nullptr);
        qv::MessageSeam::setAutoAnswer(qv::mrNone);
        qv::MessageSeam::clear();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QList<qv::DialogRecord> told() { return qv::MessageSeam::shown(); }

    QTemporaryDir dir;
};

TEST_F(Documents, MissingFolderIsCreatedWithItsParents)
{
    const QString folder = path("ev/Belgeler");
    // Neither "ev" nor "Belgeler" exists in the temporary folder, so both levels must be made; on
    // success the folder path is returned and no dialog is shown.
    EXPECT_EQ(qv::PrepareDocumentsFolder(nullptr, MachineWithDocuments(folder)), folder);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(told().isEmpty());
}

TEST_F(Documents, NoFolderIsAnErrorNamingWhatFailed)
{
    // A plain file named "dosya" makes any folder beneath it impossible to create.
    QFile blocker(path("dosya"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case
    {
        const char *name;
        QString root;
        QString says;
    };
    // With an empty root the message says no Belgeler folder was found; when creation fails, it
    // names the failed path in native separators.
    const Case cases[] = {
        {"the system names none", QString(), QStringLiteral("Belgeler klasörünüz bulunamadı")},
        {"it cannot be created",
         path("dosya/Belgeler"),
         QDir::toNativeSeparators(path("dosya/Belgeler"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qv::MessageSeam::clear();
        // Each failure returns an empty string and shows exactly one dialog titled "Hata".
        EXPECT_EQ(qv::PrepareDocumentsFolder(nullptr, MachineWithDocuments(c.root)), QString());
        ASSERT_EQ(told().size(), 1);
        EXPECT_EQ(told()[0].title, QStringLiteral("Hata"));
        EXPECT_TRUE(told()[0].text.contains(c.says)) << told()[0].text.toStdString();
    }
}

TEST_F(Documents, UnwritableFileIsReportedAndLeavesNothing)
{
    const QString target = path("yok/rapor1.pdf");
    // The parent folder "yok" is missing, so the write fails. The message starts with a fixed line
    // and CRLF followed by the native path, and no file is left behind in the temporary folder.
    EXPECT_FALSE(qv::WriteDocument(target, QByteArrayLiteral("%PDF-1.4"), nullptr));
    ASSERT_EQ(told().size(), 1);
    EXPECT_EQ(told()[0].title, QStringLiteral("Hata"));
    EXPECT_TRUE(told()[0].text.startsWith(QStringLiteral("Belge kaydedilemedi:\r\n")
                                          + QDir::toNativeSeparators(target)));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    qv::MessageSeam::clear();
    // The same bytes written into an existing folder succeed with no dialog.
    EXPECT_TRUE(qv::WriteDocument(path("rapor1.pdf"), QByteArrayLiteral("%PDF-1.4"), nullptr));
    EXPECT_TRUE(told().isEmpty());
}

TEST_F(Documents, FileNoProgramOpensIsNamedToTheUser)
{
    const QString file = path("sanalposodeme7.pdf");
    // Runs once with an opener that accepts the file and once with one that refuses it.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        qv::MessageSeam::clear();
        QStringList handed;
        // The opener records every path it receives; OpenDocument must pass it the file exactly
        // once and unchanged.
        qv::SetDocumentOpener([&](const QString &p) {
            handed.append(p);
            return taken;
        });
        qv::OpenDocument(file, nullptr);
        EXPECT_EQ(handed, QStringList{file});
        if (taken) {
            EXPECT_TRUE(told().isEmpty());
        } else {
            ASSERT_EQ(told().size(), 1);
            EXPECT_EQ(told()[0].kind, int(qv::DialogKind::Information));
            EXPECT_TRUE(told()[0].text.endsWith(QDir::toNativeSeparators(file)));
        }
    }
}

} // namespace
