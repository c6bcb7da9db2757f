/*
 * Loads the Japanese message catalogue from the program's resources and installs it for a Japanese
 * locale only.
 */
#include "core/platform/MessageTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool installMessageTranslations(QCoreApplication& app, const QLocale& locale) {
    if (locale.language() != QLocale::Japanese) {
        return false;
    }
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QStringLiteral("messagesJapanese"));
    if (!translator->load(QStringLiteral(":/i18n/fare417_ja.qm"))) {
        // Being a child of app, the unloaded translator would otherwise stay until app ends.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace platform
