/*
 * Saves and opens the user's documents. PrepareDocumentsFolder yields a folder that exists,
 * WriteDocument stores bytes through QSaveFile, and OpenDocument hands the path to the replaceable
 * opener or to QDesktopServices. Each failure shows a one-button box through MessageSeam, and the
 * caller gets an empty string or false.
 */
#include "documents.h"

#include "messageseam.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace qv {

namespace {

// A function-local static, built on first use; while it holds no callable, OpenDocument falls back
// to the desktop services.
DocumentOpener &documentOpener()
{
    static DocumentOpener opener;
    return opener;
}

void tell(const QString &text, DialogKind kind, QWidget *owner)
{
    MessageSeam::messageDialog(text, kind, buttonSet({mbOK}), mbOK, owner);
}

} // namespace

QString PrepareDocumentsFolder(QWidget *owner, const MachineFacts &facts)
{
    const QString folder = DocumentsFolder(facts);
    if (folder.isEmpty()) {
        // Without it the file would land at the root of the file system.
        tell(QStringLiteral("Belgeler klasörünüz bulunamadı, belge kaydedilemedi."),
             DialogKind::Error,
             owner);
        return {};
    }
    // mkpath also answers for a folder that is already there.
    if (!QDir().mkpath(folder) || !facts.folderExists(folder)) {
        tell(QStringLiteral("Belgeler klasörü oluşturulamadı:\r\n%1")
                 .arg(QDir::toNativeSeparators(folder)),
             DialogKind::Error,
             owner);
        return {};
    }
    return folder;
}

bool WriteDocument(const QString &path, const QByteArray &bytes, QWidget *owner)
{
    QSaveFile file(path);
    // A short write counts as failure: writing 10 of 12 bytes leaves written false, and when open
    // fails, write is not tried.
    bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    // Read before commit so the box names the open or write error; after commit it is replaced by
    // the commit's own reason.
    QString reason = file.errorString();
    if (written) {
        written = file.commit();
        reason = file.errorString();
    } else {
        // Marks the write as abandoned, so nothing replaces the target file.
        file.cancelWriting();
    }
    if (!written)
        tell(QStringLiteral("Belge kaydedilemedi:\r\n%1\r\n%2")
                 .arg(QDir::toNativeSeparators(path), reason),
             DialogKind::Error,
             owner);
    return written;
}

void OpenDocument(const QString &path, QWidget *owner)
{
    const bool opened = documentOpener() ? documentOpener()(path)
                                         : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        tell(
            QStringLiteral("Belge kaydedildi ancak açılamadı. Dosyayı buradan açabilirsiniz:\r\n%1")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
            DialogKind::Information,
            owner);
}

void SetDocumentOpener(DocumentOpener opener)
{
    documentOpener() = std::move(opener);
}

} // namespace qv
