#include "core/platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <algorithm>

namespace fonts {

namespace {

/// The faces the substitutions give the unit's Japanese names, best first.
const QStringList kJapaneseFaces = {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                                    QStringLiteral("IPAMincho")};

/// Debian's packages of those faces.
constexpr char kInstall[] = "sudo apt install fonts-ipafont-gothic fonts-ipafont-mincho";

} // namespace

void installSubstitutions() {
    QFont::insertSubstitutions(kGothic,
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    QFont::insertSubstitutions(kMincho, {QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")});
    QFont::insertSubstitutions(kPGothic,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    // The ticket numbers are full-width digits; the fixed-pitch Gothic gives
    // them the even spacing of the unit's number face.
    QFont::insertSubstitutions(kNumC1, {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")});
}

QString face(const QString& name, const QStringList& installedFamilies) {
    for (const QString& substitute : QFont::substitutes(name)) {
        for (const QString& family : installedFamilies) {
            if (family.compare(substitute, Qt::CaseInsensitive) == 0) {
                return family;
            }
        }
    }
    return name;
}

QString face(const QString& name) {
    // Fonts are made on worker threads too (the strip's glyphs).
    static QMutex mutex;
    static QHash<QString, QString> faces;
    const QMutexLocker lock(&mutex);
    auto it = faces.constFind(name);
    if (it == faces.constEnd()) {
        it = faces.insert(name, face(name, QFontDatabase::families()));
    }
    return *it;
}

QString missingJapaneseFontNote(const QStringList& families, const DrawsText& draws) {
    QStringList order;
    for (const QString& face : kJapaneseFaces) {
        if (families.contains(face, Qt::CaseInsensitive)) {
            order << face;
        }
    }
    for (const QString& family : families) {
        if (!order.contains(family, Qt::CaseInsensitive)) {
            order << family;
        }
    }
    for (const QString& family : order) {
        if (draws(family, kJapaneseSample)) {
            return QString();
        }
    }
    const QString faces = kJapaneseFaces.join(QStringLiteral(", "));
    // The box that shows this has no face for its Japanese either: the
    // English line and the command must be readable on their own.
    return QStringLiteral("日本語のフォントが見つかりません（") + faces +
           QStringLiteral("）。文字はすべて四角で表示されます。\nNo Japanese font found (") +
           faces +
           QStringLiteral("): text shows as empty boxes.\n"
                          "次のコマンドで入れてください / Install them with:\n") +
           QLatin1String(kInstall);
}

bool drawsWithOwnGlyphs(const QString& family, const QString& text) {
    QFont font(family);
    // With merging, another face would stand in for what the family lacks,
    // and every family would seem to draw the text.
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(font);
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.begin(), characters.end(),
                       [&](uint c) { return metrics.inFontUcs4(c); });
}

QString missingJapaneseFontNote() {
    return missingJapaneseFontNote(QFontDatabase::families(), drawsWithOwnGlyphs);
}

} // namespace fonts
