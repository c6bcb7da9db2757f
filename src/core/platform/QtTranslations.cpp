#include "core/platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {

/// Qt's catalogue of its own texts; it pulls in those of its modules.
const QString kQtCatalogue = QStringLiteral("qt");

/// Texts of the file chooser that Qt's Japanese catalogue leaves in English:
/// the kinds of the entries in its list.
struct MissingText {
    const char* context;
    const char* source;
    const char* japanese;
};
const MissingText kMissingTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "File", "ファイル"},
    {"QAbstractFileIconProvider", "%1 File", "%1 ファイル"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
    {"QAbstractFileIconProvider", "Unknown", "不明"},
};

class MissingTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        for (const MissingText& t : kMissingTexts) {
            if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.source) == 0) {
                return QString::fromUtf8(t.japanese);
            }
        }
        return QString();
    }
};

} // namespace

bool installQtTranslations(QCoreApplication& app) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // The date picker names months and days from the default locale.
    QLocale::setDefault(japanese);
    auto* missing = new MissingTexts(&app);
    missing->setObjectName(QStringLiteral("qtJapaneseMissing"));
    QCoreApplication::installTranslator(missing);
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
