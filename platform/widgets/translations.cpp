/*
 * Loads Qt's Turkish base catalogue from the first folder that has it and installs it on the
 * application, whatever the system locale.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv {

QStringList qtTranslationFolders()
{
    // The folder beside the executable comes first, so catalogues shipped with the program win
    // over Qt's own.
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString installQtTranslations()
{
    // Owned by the application: it must outlive every window.
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (const QString &folder : qtTranslationFolders()) {
        if (translator->load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator->filePath();
        }
    }
    // Deleted only when no folder had the catalogue, so nothing is installed.
    delete translator;
    return {};
}

} // namespace qv
