// The real companion dialogs behind the options dialog's folder, file and
// colour buttons, driven as an operator would.

#include "core/platform/OleColor.h"
#include "ui/companion/Companion.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// Ticks to wait for a dialog before giving up on it.
constexpr int kMaxTicks = 5000;

/// Runs action on the next modal dialog of type T as soon as it shows. A
/// dialog that never comes fails the test; a wrong one is rejected so that
/// nothing hangs.
template <typename T> void onNextDialog(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
            return;
        }
        if (++*ticks > kMaxTicks) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected dialog did not show";
            if (auto* other = qobject_cast<QDialog*>(modal)) {
                other->reject();
            }
        }
    });
    timer->start(0);
}

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(OptionDialogs, FileChooserShowsTheFilterPairsAndReturnsTheChoice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    touch(dir.filePath("chime.wav"));
    touch(dir.filePath("BELL.WAV"));
    const QStringList filter = {"Waveサウンド(*.wav)",   "*.wav", "MP3サウンド(*.mp3)", "*.mp3",
                                "MIDIシーケンス(*.mid)", "*.mid"};

    QStringList shownFilters;
    QString shownTitle;
    bool detailsHidden = false;
    onNextDialog<QFileDialog>([&](QFileDialog* d) {
        shownFilters = d->nameFilters();
        shownTitle = d->windowTitle();
        detailsHidden = d->testOption(QFileDialog::HideNameFilterDetails);
        d->setDirectory(dir.path());
        d->selectFile(dir.filePath("BELL.WAV"));
        static_cast<QDialog*>(d)->accept(); // as the "Open" button does
    });
    QtCompanion lib;
    const QString chosen = lib.fileDialog(nullptr, 0, filter, QString(), "サウンドの選択");
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(),
              QFileInfo(dir.filePath("BELL.WAV")).canonicalFilePath());
    EXPECT_EQ(shownTitle, "サウンドの選択");
    // Each label as given, matching its pattern in either case.
    EXPECT_EQ(shownFilters,
              QStringList({"Waveサウンド(*.wav) (*.wav *.WAV)", "MP3サウンド(*.mp3) (*.mp3 *.MP3)",
                           "MIDIシーケンス(*.mid) (*.mid *.MID)"}));
    EXPECT_TRUE(detailsHidden);

    onNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(lib.fileDialog(nullptr, 0, filter, QString(), "サウンドの選択").isEmpty());
}

TEST(OptionDialogs, FolderChooserReturnsTheFolderOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("fares"));
    QString shownTitle;
    onNextDialog<QFileDialog>([&](QFileDialog* d) {
        shownTitle = d->windowTitle();
        d->setDirectory(dir.filePath("fares"));
        static_cast<QDialog*>(d)->accept(); // as the "Open" button does
    });
    QtCompanion lib;
    const QString folder = lib.folderDialog(nullptr, "フォルダーを選択してください");
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(),
              QFileInfo(dir.filePath("fares")).canonicalFilePath());
    EXPECT_EQ(shownTitle, "フォルダーを選択してください");

    onNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(lib.folderDialog(nullptr, "フォルダーを選択してください").isEmpty());
}

TEST(OptionDialogs, ColourChooserKeepsTheCustomColoursBetweenCalls) {
    CompanionLibrary::CustomColours custom{};
    for (size_t i = 0; i < custom.size(); ++i) {
        custom[i] = platform::rgb(static_cast<int>(i), 0x20, 0x40);
    }
    custom[5] |= 0x01000000u; // a stored value with a high byte comes back as it was
    QtCompanion lib;

    QColor startShown;
    QColor customShown;
    onNextDialog<QColorDialog>([&](QColorDialog* d) {
        startShown = d->currentColor();
        customShown = QColorDialog::customColor(3);
        d->setCurrentColor(QColor(1, 2, 3));
        QColorDialog::setCustomColor(1, QColor(9, 8, 7)); // the operator adds one
        static_cast<QDialog*>(d)->accept();               // as the "Open" button does
    });
    uint32_t colour = 0x72D2F8;
    EXPECT_NE(lib.colourDialog(nullptr, colour, custom), 0);
    EXPECT_EQ(colour, platform::rgb(1, 2, 3));
    EXPECT_EQ(startShown, platform::toQColor(0x72D2F8));
    EXPECT_EQ(customShown, platform::toQColor(custom[3]));
    EXPECT_EQ(custom[1], platform::rgb(9, 8, 7));
    EXPECT_EQ(custom[16], platform::rgb(16, 0x20, 0x40)); // kept, never shown
    EXPECT_EQ(custom[5], platform::rgb(5, 0x20, 0x40) | 0x01000000u);

    // The next call starts from the kept block; a cancel leaves the colour.
    QColor keptShown;
    onNextDialog<QColorDialog>([&](QColorDialog* d) {
        keptShown = QColorDialog::customColor(1);
        d->setCurrentColor(QColor(200, 0, 0));
        d->reject();
    });
    QColorDialog::setCustomColor(1, Qt::black); // another dialog of the run changed it
    EXPECT_EQ(lib.colourDialog(nullptr, colour, custom), 0);
    EXPECT_EQ(keptShown, QColor(9, 8, 7));
    EXPECT_EQ(colour, platform::rgb(1, 2, 3));
    EXPECT_EQ(custom[1], platform::rgb(9, 8, 7));
}
