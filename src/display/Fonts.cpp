/*
 * Gives Qt IPA families to fall back on when a requested font is not installed.
 */
#include "display/Fonts.h"

#include <QFont>
#include <QStringList>

namespace fonts {

void installSubstitutions() {
    // Latin and Japanese family names are both listed, since a system may report either.
    QFont::insertSubstitutions(kGothic,
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    QFont::insertSubstitutions(kMincho, {QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")});
    QFont::insertSubstitutions(kPGothic,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    // Tried in order: the proportional face, then the fixed-pitch one.
    QFont::insertSubstitutions(kNumC1, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

} // namespace fonts
