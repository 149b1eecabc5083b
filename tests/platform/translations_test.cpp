// Qt's own dialogs and buttons speak Turkish once its catalogue is loaded.
#include "excelexport.h"
#include "messageseam.h"
#include "translations.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class QtTranslations : public ::testing::Test
{
protected:
    // Loads the catalogue once for the whole suite; the returned path is kept, empty when nothing
    // was found, which the first test reports.
    static void SetUpTestSuite() { loaded = qv::installQtTranslations(); }
    // The seams are global, so inspectors are dropped and MessageSeam cleared after each test,
    // keeping one test's callback out of the next.
    void TearDown() override
    {
        qv::MessageSeam::setInspector(nullptr);
        qv::MessageSeam::clear();
        qv::SaveDialogSeam::setInspector(nullptr);
    }
    static inline QString loaded;
};

TEST_F(QtTranslations, TheTurkishCatalogueIsFound)
{
    // The set-up script installs Qt's catalogues; without them Qt stays English.
    ASSERT_FALSE(loaded.isEmpty())
        << "qtbase_tr.qm not found in " << qv::qtTranslationFolders().join(u", ").toStdString();
    // The path found must be that of qtbase_tr.qm itself.
    EXPECT_TRUE(loaded.endsWith(QStringLiteral("qtbase_tr.qm"))) << loaded.toStdString();
}

TEST_F(QtTranslations, PlainMessageBoxSaysTamam)
{
    QStringList captions;
    // The inspector sees the box before it runs; the click is queued with singleShot(0), so it
    // fires once the box's own event loop spins and showMessage can return.
    qv::MessageSeam::setInspector([&](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            captions.append(b->text());
        // box is the context object, so the queued click is dropped if the box is gone first.
        QTimer::singleShot(0, box, [box] { box->buttons().constFirst()->click(); });
    });
    qv::MessageSeam::showMessage(QStringLiteral("Bağlantı kesildi"));
    // Exactly one button, carrying the catalogue's text.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Tamam")});
}

TEST_F(QtTranslations, SaveDialogHasNoEnglishCaption)
{
    QString title;
    QStringList texts;
    qv::SaveDialogSeam::setInspector([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        // Only visible, non-empty texts count, with '&' mnemonic markers removed so "&Save"
        // compares as "Save".
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                texts.append(b->text().remove(u'&'));
        for (QLabel *l : dialog->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                texts.append(l->text().remove(u'&'));
        // reject makes getSaveFileName return an empty string, checked below.
        dialog->reject();
    });
    EXPECT_EQ(qv::SaveDialogSeam::getSaveFileName(nullptr, QStringLiteral("Excel|*.xls*")),
              QString());
    // Fails when the seam never called the inspector, since an empty list would pass every check
    // below.
    ASSERT_FALSE(texts.isEmpty()) << "the dialog was not inspected";
    EXPECT_NE(title, QStringLiteral("Save As"));
    for (const char *english : {"Save", "Cancel", "File name:", "Files of type:", "Look in:"})
        EXPECT_FALSE(texts.contains(QLatin1String(english)))
            << english << " in " << texts.join(u" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("İptal"))) << texts.join(u" | ").toStdString();
}

} // namespace
