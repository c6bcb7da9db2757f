/*
 * Installs Qt's Japanese translations into the running application and looks at the texts that
 * result, first by direct lookup and then on a real button box and the default locale. The fixture
 * remembers the locale before each test and undoes the installation afterwards, because
 * translators and locale belong to the whole process.
 */
#include "core/platform/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

bool hasJapanese(const QString& text) {
    for (const QChar c : text) {
        // Hiragana starts at U+3040, and katakana and the common kanji lie above it. Latin letters
        // lie below, so "Cancel" gives false.
        if (c.unicode() >= 0x3040) {
            return true;
        }
    }
    return false;
}

/// Installs the translations for one test and takes them away again, so that
/// the other tests see Qt as it comes.
class QtTranslations : public ::testing::Test {
protected:
    ~QtTranslations() override {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            // Deleting a QTranslator also takes it out of the application; translators with other
            // names stay.
            if (t->objectName().startsWith(QStringLiteral("qtJapanese"))) {
                delete t;
            }
        }
        QLocale::setDefault(m_locale);
    }

private:
    // Filled when the fixture is built, before the test body changes the default.
    QLocale m_locale;
};

TEST_F(QtTranslations, StandardDialogsAndButtonsSpeakJapanese) {
    struct Text {
        const char* context;
        const char* source;
    } const texts[] = {
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "File &name:"},
        {"QFileDialog", "Files of type:"},
        {"QColorDialog", "Select Color"},
        {"QColorDialog", "&Basic colors"},
        {"QPlatformTheme", "Cancel"},
        {"QAbstractFileIconProvider", "Folder"},
        {"QAbstractFileIconProvider", "%1 File"},
    };
    ASSERT_TRUE(platform::installQtTranslations(*qApp));
    for (const Text& t : texts) {
        const QString shown = QCoreApplication::translate(t.context, t.source);
        EXPECT_NE(shown, QString::fromLatin1(t.source)) << t.source;
        EXPECT_TRUE(hasJapanese(shown)) << t.source << ": " << shown.toStdString();
    }
    // Built after the installation, so that its button texts are looked up with the translators in
    // place.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(hasJapanese(buttons.button(QDialogButtonBox::Cancel)->text()));
    // The date picker's month and day names.
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("1月"));
    // Qt counts days from Monday as 1, so 7 is Sunday.
    EXPECT_EQ(QLocale().dayName(7, QLocale::ShortFormat), QStringLiteral("日"));
}

} // namespace
