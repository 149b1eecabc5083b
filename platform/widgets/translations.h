#pragma once

// Qt's own dialogs and buttons (file dialogs, "OK", "Cancel", context menus)
// speak English unless Qt's catalogue is loaded. The program speaks Turkish
// throughout, so the Turkish catalogue is loaded whatever the system's
// language.

#include <QString>
#include <QStringList>

namespace qv {

// Folders searched for Qt's catalogues, first found wins: "translations"
// beside the executable (the installed program) and Qt's own folder.
QStringList qtTranslationFolders();

// Loads "qtbase_tr" into the application from the first folder that has it.
// Returns the file loaded, empty when none was found (Qt's English remains).
QString installQtTranslations();

} // namespace qv
