/*
 * Feeds font lookups invented lists of installed families and checks which face or warning comes
 * back. In the first two tests a callback stands in for the glyph check and records each family it
 * is asked about, so both the answer and the order of the questions can be compared. The
 * substitution test needs no callback, since it works on names alone. The last test asks the
 * machine's real font database and is skipped where the two families it needs are missing.
 */
#include "core/platform/Fonts.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

TEST(Fonts, TheNoteComesOnlyWhenNoInstalledFamilyDrawsJapanese) {
    const struct {
        const char* what;
        // What the lookup is told is installed; drawing below is the part of it for which the
        // callback answers yes. The last case has the right name but no glyphs, so a match by name
        // alone would wrongly stay silent.
        QStringList families;
        QStringList drawing;
        bool note;
    } cases[] = {
        {"the IPA faces",
         {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")},
         {QStringLiteral("IPAGothic")},
         false},
        {"another Japanese face only",
         {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")},
         {QStringLiteral("Noto Sans CJK JP")},
         false},
        {"Latin faces only", {QStringLiteral("DejaVu Sans"), QStringLiteral("C059")}, {}, true},
        {"no font at all", {}, {}, true},
        {"a face named IPAGothic without its glyphs", {QStringLiteral("IPAGothic")}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList asked;
        const QString note = fonts::missingJapaneseFontNote(
            c.families, [&](const QString& family, const QString& text) {
                EXPECT_EQ(text, fonts::kJapaneseSample);
                asked << family;
                return c.drawing.contains(family);
            });
        EXPECT_EQ(!note.isEmpty(), c.note) << note.toStdString();
        if (c.note) {
            // The count also rules out repeats: an IPAGothic without glyphs is asked once, not
            // first as a preferred face and again with the rest.
            EXPECT_EQ(asked.size(), c.families.size()); // every family was asked
            EXPECT_TRUE(note.contains(QStringLiteral("日本語のフォントが見つかりません")));
            EXPECT_TRUE(note.contains(QStringLiteral("IPAGothic")));
            // Readable where the Japanese comes out as boxes.
            EXPECT_TRUE(note.contains(QStringLiteral("No Japanese font")));
            EXPECT_TRUE(note.contains(
                QStringLiteral("sudo apt install fonts-ipafont-gothic fonts-ipafont-mincho")));
        }
    }
}

TEST(Fonts, TheFacesTheSubstitutionsNameAreAskedFirst) {
    QStringList asked;
    const QString note = fonts::missingJapaneseFontNote(
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP"),
         QStringLiteral("ipagothic")},
        [&](const QString& family, const QString&) {
            asked << family;
            // Noto would answer yes as well, so asking in list order would record DejaVu Sans and
            // then Noto.
            return family != QStringLiteral("DejaVu Sans");
        });
    EXPECT_TRUE(note.isEmpty());
    // One entry shows that the search stops at the first yes. The name has the substitution's
    // spelling although the list holds it in lower case, so installed names are matched without
    // regard to case.
    EXPECT_EQ(asked, QStringList{QStringLiteral("IPAGothic")});
}

// A name of the unit's is asked for by the installed face that stands for
// it, as the database spells it; without one, by its own name.
TEST(Fonts, AUnitsNameIsAskedForByTheFirstInstalledFaceThatStandsForIt) {
    const struct {
        const char* what;
        QString name;
        // In the first case the list has IPA Pゴシック before IPAPGothic, yet IPAPGothic is expected:
        // the order of the substitutions decides, not that of the list.
        QStringList installed;
        QString face;
    } cases[] = {
        {"the first substitution",
         fonts::kPGothic,
         {QStringLiteral("DejaVu Sans"), QStringLiteral("IPA Pゴシック"),
          QStringLiteral("IPAPGothic")},
         QStringLiteral("IPAPGothic")},
        {"the second when the first is missing",
         fonts::kGothic,
         {QStringLiteral("IPAゴシック")},
         QStringLiteral("IPAゴシック")},
        {"in the database's spelling",
         fonts::kNumC1,
         {QStringLiteral("ipagothic")},
         QStringLiteral("ipagothic")},
        {"none installed", fonts::kMincho, {QStringLiteral("DejaVu Sans")}, fonts::kMincho},
        {"a name without substitutions",
         QStringLiteral("DejaVu Sans"),
         {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")},
         QStringLiteral("DejaVu Sans")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fonts::face(c.name, c.installed), c.face);
    }
}

// The font database's own answer on this machine, whose IPA faces draw the
// sample; a Latin face alone does not draw it with its own glyphs.
TEST(Fonts, TheDatabaseTellsAFamilysOwnGlyphsFromStandIns) {
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(QStringLiteral("IPAGothic")) ||
        !installed.contains(QStringLiteral("DejaVu Sans"))) {
        GTEST_SKIP() << "the IPA and DejaVu faces are not installed";
    }
    EXPECT_TRUE(fonts::drawsWithOwnGlyphs(QStringLiteral("IPAGothic"), fonts::kJapaneseSample));
    EXPECT_FALSE(fonts::drawsWithOwnGlyphs(QStringLiteral("DejaVu Sans"), fonts::kJapaneseSample));
    // The same family passes for plain digits, so the refusal above depends on the text asked for
    // and not on the family.
    EXPECT_TRUE(fonts::drawsWithOwnGlyphs(QStringLiteral("DejaVu Sans"), QStringLiteral("417")));
    EXPECT_TRUE(fonts::missingJapaneseFontNote().isEmpty());
}

} // namespace
