#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {

/// Qt's catalogue of its own texts; it pulls in those of its modules.
const QString kQtCatalogue = QStringLiteral("qt");

} // namespace

bool installQtTranslations(QCoreApplication& app) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // The date picker names months and days from the default locale.
    QLocale::setDefault(japanese);
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QStringLiteral("qtJapanese"));
    if (!translator->load(japanese, kQtCatalogue, QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace platform
