#pragma once

// Documents the user asks for (payment receipts, account reports) are
// written to the user's documents folder and opened with the system's
// program for them. Every step that fails tells the user, with the path.

#include "machinefacts.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace qv {

// The documents folder, created when it does not exist yet. Empty, after an
// error box, when the system names none or it cannot be created.
QString PrepareDocumentsFolder(QWidget *owner, const MachineFacts &facts = currentMachineFacts());

// Writes the bytes to path, aside first and then renamed, so that a failed
// write leaves no partial document. False, after an error box naming the
// path and the reason, when it could not be written.
bool WriteDocument(const QString &path, const QByteArray &bytes, QWidget *owner);

// Opens a written document with the system's program for its type; when no
// program takes it, the user is told where the file is.
void OpenDocument(const QString &path, QWidget *owner);

// How a document is handed to the system; tests put their own. Returns
// whether a program took it; nullptr restores the system's "open".
using DocumentOpener = std::function<bool(const QString &path)>;
void SetDocumentOpener(DocumentOpener opener);

} // namespace qv
