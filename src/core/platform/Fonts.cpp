#include "core/platform/Fonts.h"

#include <QFont>
#include <QStringList>

namespace fonts {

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

} // namespace fonts
