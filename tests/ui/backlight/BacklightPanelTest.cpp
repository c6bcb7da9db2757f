/*
 * Presses the backlight buttons of a loaded display and compares the pixels, label colours and
 * message boxes that follow. The states OFF, ON1 and ON2 are numbered 0 to 2, and that number
 * indexes the buttons, path boxes and label colours alike. A test first sets the choice in the
 * options and then presses a button, since a changed option shows at the next press, at "OK" or
 * when settings are taken over. form.Picture() gives the panel picture by itself, while shot()
 * shows the screen with the controls on it, so tests read it at points that no control covers.
 */
#include "ui/backlight/Backlight.h"
#include "ui/backlight/LoadedDisplay.h"

#include "ui/options/OptionControls.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

constexpr QSize kWindow(652, 302);
// Seen wherever a picture leaves part of the window uncovered.
const QColor kGrey = platform::toQColor(Backlight::kWindowGrey);

/// The user option of each state: OFF, ON1, ON2.
constexpr size_t kUserOption[] = {6, 2, 5};
/// Its partner "内蔵".
constexpr size_t kBuiltInOption[] = {7, 3, 4};

// Gives the three states label colours that can't be confused, and offers helpers to choose, write
// and read back panel pictures.
class BacklightPanel : public LoadedDisplay {
protected:
    BacklightPanel() {
        // The colour values carry red in the lowest byte, so 0x0000FF is red for OFF and 0xFF0000
        // is blue for ON2.
        opt.ticketNumberColours[0]->setBackColor(0x0000FF);
        opt.ticketNumberColours[1]->setBackColor(0x00FF00);
        opt.ticketNumberColours[2]->setBackColor(0xFF0000);
    }

    /// "個別に設定する" with the user picture path for state.
    void userPicture(size_t state, const QString& path) {
        opt.panelChoices[1]->setChecked(true);
        // The option numbers come from a table because the pairs aren't ordered alike: for OFF and
        // ON1 the user option comes before its built-in partner (6 and 7, 2 and 3), for ON2 after
        // it (5 and 4). Options 0 and 1 are the choice above them, built-in for all or per state.
        opt.panelChoices[kUserOption[state]]->setChecked(true);
        opt.panelPictureBoxes[state]->setText(path);
    }
    void press(size_t state) { panel->backlightButtons[state]->click(); }

    /// A picture whose every pixel tells where it came from.
    static QImage pattern(QSize size) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Red and green repeat every 256 pixels, and blue tells the repeats apart: x =
                // 300, y = 10 gives red 44, green 10, blue 64. Each pixel stays unique up to 1024
                // by 512, which covers the sizes used here, so a shifted or scaled picture can't
                // match by chance.
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 32));
            }
        }
        return image;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // A helper that returns a value can't use a fatal ASSERT, so a failure is noted and the
        // test goes on. The file is closed when f goes out of scope, before the caller uses the
        // path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Converted to the format of pattern(), so that pixels can be compared as plain numbers.
    QImage shownPicture() const {
        return form.Picture().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QColor expectedLabel(size_t state) const {
        return platform::toQColor(opt.ticketNumberColours[state]->BackColor());
    }

    QTemporaryDir dir;
};

TEST_F(BacklightPanel, BuiltInChoiceShowsEachStatesOwnPictureWhateverTheUserOptionsSay) {
    distinctBuiltInPictures();
    const QString real = dir.filePath(QStringLiteral("user.png"));
    ASSERT_TRUE(pattern(kWindow).save(real));
    // Gives every state a usable picture of its own and selects it, so that a built-in picture on
    // the panel can only come from the choice made after the loop.
    for (size_t state = 0; state < 3; ++state) {
        opt.panelChoices[kUserOption[state]]->setChecked(true);
        opt.panelPictureBoxes[state]->setText(real);
    }
    opt.panelChoices[0]->setChecked(true); // "内蔵しているパネルを自動で割り当てる"
    // Begins with ON1 because a run starts in OFF; each press is then a real change of state.
    for (size_t state : {1u, 2u, 0u}) {
        press(state);
        EXPECT_TRUE(panel->backlightButtons[state]->isChecked());
        EXPECT_EQ(shot().pixelColor(kBarePoint), builtIn[state]) << state;
        EXPECT_EQ(labelColour(12), expectedLabel(state)) << state;
    }
    // Per state, "内蔵" also gives the built-in picture.
    opt.panelChoices[1]->setChecked(true);
    // The user's path is still in the box of ON1, but its option now says built-in, and the option
    // wins.
    opt.panelChoices[kBuiltInOption[1]]->setChecked(true);
    press(1);
    EXPECT_EQ(shot().pixelColor(kBarePoint), builtIn[1]);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BacklightPanel, AMissingUserPictureKeepsThePanelSilentlyAndRecoloursTheLabels) {
    distinctBuiltInPictures();
    press(0);
    const QImage before = shot();
    // A missing file, a missing folder, a folder in place of a file, and no path at all: each
    // keeps the picture of OFF on the panel without a message.
    for (const QString& path :
         {dir.filePath(QStringLiteral("none.bmp")), dir.filePath(QStringLiteral("gone/none.bmp")),
          dir.path(), QString()}) {
        userPicture(1, path);
        press(1);
        EXPECT_TRUE(boxes.shown.empty()) << path.toStdString();
        EXPECT_TRUE(panel->backlightButtons[1]->isChecked());
        EXPECT_EQ(shot().pixelColor(kBarePoint), builtIn[0]) << path.toStdString();
        // All thirty labels take the colour of ON1 even though the picture stayed, so colouring
        // doesn't depend on a picture being found.
        for (int n = 1; n <= 30; ++n) {
            EXPECT_EQ(labelColour(n), expectedLabel(1)) << n;
        }
        // Back to OFF, so that the next path again starts from that picture and from labels in
        // another colour.
        press(0);
    }
    EXPECT_EQ(shot(), before);
}

TEST_F(BacklightPanel, ATextFileGivenAsAPictureIsError481) {
    distinctBuiltInPictures();
    press(0);
    // The file exists and can be opened, but its content is no image. That is what separates this
    // case from a missing file, which stays silent.
    userPicture(1, write(QStringLiteral("notes.jpg"), "これは画像ではありません\r\n"));
    press(1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    const platform::MsgBoxCall& box = boxes.shown.front();
    EXPECT_EQ(box.prompt, QStringLiteral("エラーです。\r\n\r\nエラーコード：481　"
                                         "指定した画像の内容が不正です。この部分では扱えません。"));
    EXPECT_EQ(box.title, QStringLiteral("エラー"));
    EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbCritical);
    // The panel stays, the labels change, the button is pressed.
    EXPECT_EQ(shot().pixelColor(kBarePoint), builtIn[0]);
    EXPECT_EQ(labelColour(30), expectedLabel(1));
    EXPECT_TRUE(panel->backlightButtons[1]->isChecked());
}

TEST_F(BacklightPanel, AUserPictureIsDrawnAtTheTopLeftAtItsOwnSize) {
    struct Case {
        const char* file;
        QSize size;
    };
    // The sizes exceed the window in both directions, in none, and in width alone. Qt's image
    // reader takes "@2x" in a name as a pixel ratio of 2, which would show the 400 by 200 picture
    // at half its size.
    const Case cases[] = {
        {"large.png", {800, 400}},
        {"small.bmp", {300, 120}},
        {"wide.png", {900, 100}},
        {"panel@2x.png", {400, 200}}, // a scale hint in the name changes nothing
    };
    for (const Case& c : cases) {
        const QImage source = pattern(c.size);
        const QString path = dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(source.save(path)) << c.file;
        userPicture(2, path);
        press(2);
        ASSERT_TRUE(boxes.shown.empty()) << c.file;

        const QImage shown = shownPicture();
        ASSERT_EQ(shown.size(), kWindow) << c.file;
        // The part of the window the picture reaches: 900 by 100 is cut to 652 by 100, and the
        // rows below must be grey.
        const QSize covered = c.size.boundedTo(kWindow);
        // Wrong pixels are counted and checked once, since a check for each would report up to
        // 196904 failures for a single fault.
        int wrong = 0;
        for (int y = 0; y < kWindow.height(); ++y) {
            for (int x = 0; x < kWindow.width(); ++x) {
                const bool inside = x < covered.width() && y < covered.height();
                const QRgb expected = inside ? source.pixel(x, y) : kGrey.rgb();
                wrong += shown.pixel(x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.file;
        // On the screen: the corners of the window where no control lies.
        const QImage screen = shot();
        // The small picture covers the first point alone, the wide one both points at the top, and
        // the large one all four.
        for (QPoint p : {QPoint(5, 5), QPoint(640, 295), QPoint(640, 5), QPoint(5, 295)}) {
            const bool inside = p.x() < covered.width() && p.y() < covered.height();
            EXPECT_EQ(screen.pixel(p), inside ? source.pixel(p) : kGrey.rgb())
                << c.file << " " << p.x() << "," << p.y();
        }
    }
}

TEST_F(BacklightPanel, PicturesInEveryCommonFormatShowOnThePanel) {
    const QColor colour(40, 160, 220);
    QImage solid(kWindow, QImage::Format_RGB32);
    solid.fill(colour);
    // Qt writes no GIF: the smallest one, a white pixel, is written by hand.
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                              ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    // The data contains zero bytes, so its length has to be given; minus 1 leaves out the zero
    // that ends the string literal.
    const QString gifPath = write(QStringLiteral("dot.gif"), QByteArray(gif, sizeof gif - 1));
    for (const char* format : {"bmp", "jpg", "png", "gif"}) {
        QString path = gifPath;
        if (QByteArray(format) != "gif") {
            path = dir.filePath(QStringLiteral("panel.") + QLatin1String(format));
            ASSERT_TRUE(solid.save(path, format)) << format;
        }
        // Puts a built-in picture back before each format. The bmp, jpg and png files have the
        // same colour, so a format that failed to show would otherwise pass on the picture of the
        // one before.
        form.setPicture(form.panelPictures[0]);
        userPicture(0, path);
        press(0);
        EXPECT_TRUE(boxes.shown.empty()) << format;
        const QImage screen = shot();
        // One white pixel lands in the corner, and everything beside it, the point read on the
        // screen included, is grey.
        if (QByteArray(format) == "gif") {
            EXPECT_EQ(shownPicture().pixelColor(0, 0), QColor(255, 255, 255));
            EXPECT_EQ(shownPicture().pixelColor(1, 0), kGrey);
            EXPECT_EQ(screen.pixelColor(kBarePoint), kGrey);
            continue;
        }
        const QColor seen = screen.pixelColor(kBarePoint);
        // JPEG is lossy; a few steps either way.
        EXPECT_LE(std::abs(seen.red() - colour.red()), 3) << format;
        EXPECT_LE(std::abs(seen.green() - colour.green()), 3) << format;
        EXPECT_LE(std::abs(seen.blue() - colour.blue()), 3) << format;
    }
}

TEST_F(BacklightPanel, Option3ShowsThePerStateFramesOnlyForTheChoicePerState) {
    // isHidden() tells whether the frame itself was hidden, whether or not the dialog is on the
    // screen; isVisible() would be false for every frame of a closed dialog.
    for (QGroupBox* frame : opt.panelPictureFrames) {
        EXPECT_TRUE(frame->isHidden());
        EXPECT_FALSE(frame->isEnabled());
    }
    opt.panelChoices[1]->click();
    for (QGroupBox* frame : opt.panelPictureFrames) {
        EXPECT_FALSE(frame->isHidden()) << frame->objectName().toStdString();
        EXPECT_TRUE(frame->isEnabled()) << frame->objectName().toStdString();
    }
    // Clicks inside the frames change nothing about the frames.
    opt.panelChoices[6]->click();
    opt.panelChoices[3]->click();
    EXPECT_FALSE(opt.panelPictureFrames[2]->isHidden());
    opt.panelChoices[0]->click();
    for (QGroupBox* frame : opt.panelPictureFrames) {
        EXPECT_TRUE(frame->isHidden()) << frame->objectName().toStdString();
        EXPECT_FALSE(frame->isEnabled()) << frame->objectName().toStdString();
    }
    // The settings file's values follow the same rule.
    Settings::buffer() = {};
    // Captures the dialog into the emptied buffer first, so that the two flags changed next are
    // the only difference restoreSettings() finds. They form a pair: one is cleared as the other
    // is selected.
    opt.captureSettings();
    Settings::buffer().panelInfo.builtInPanels = Settings::kFlagCleared;
    Settings::buffer().panelInfo.panelsPerState = Settings::kFlagSelected;
    opt.restoreSettings();
    EXPECT_FALSE(opt.panelPictureFrames[0]->isHidden());
    EXPECT_TRUE(opt.panelPictureFrames[1]->isEnabled());
}

TEST_F(BacklightPanel, Command6ChoosesThePictureFileAndLeavesTheDisplayAlone) {
    const QImage before = shot();
    // A click on a disabled button does nothing in Qt, so the choice per state has to enable the
    // frames before the picture buttons can be used.
    opt.panelChoices[1]->click();
    // The answers are used up in order; the empty one stands for a cancelled dialog, which leaves
    // the path of the first in the box.
    scripted.fileAnswers = {QStringLiteral("/pictures/夜.png"), QString()};
    opt.panelPictureButtons[1]->click();
    EXPECT_EQ(opt.panelPictureBoxes[1]->text(), QStringLiteral("/pictures/夜.png"));
    opt.panelPictureButtons[1]->click(); // cancelled
    EXPECT_EQ(opt.panelPictureBoxes[1]->text(), QStringLiteral("/pictures/夜.png"));
    EXPECT_TRUE(opt.panelPictureBoxes[0]->text().isEmpty());
    ASSERT_EQ(scripted.fileCalls.size(), 2u);
    EXPECT_EQ(scripted.fileCalls[0].title, QStringLiteral("パネル画像の選択"));
    EXPECT_EQ(scripted.fileCalls[0].filter,
              (QStringList{"ビットマップ(*.bmp)", "*.bmp", "GIF画像(*.gif)", "*.gif",
                           "JPEG画像(*.jpg)", "*.jpg", "PNG画像(*.png)", "*.png"}));
    // Choosing a file fills in the path and no more, so the screen stays the same pixel for pixel.
    EXPECT_EQ(shot(), before);
}

TEST_F(BacklightPanel, SettingsTakeOverAndOkReapplyTheSelectedState) {
    const QImage source = pattern({200, 100});
    const QString path = dir.filePath(QStringLiteral("on1.png"));
    ASSERT_TRUE(source.save(path));
    distinctBuiltInPictures();

    // The settings file names a user picture for OFF, the state every run
    // starts in: taking the settings over shows it at once.
    Settings::buffer() = {};
    opt.captureSettings();
    Settings::PanelInfo& p = Settings::buffer().panelInfo;
    // Options of one group are stored as separate flags, so choosing one means clearing its
    // partner as well.
    p.builtInPanels = Settings::kFlagCleared;
    p.panelsPerState = Settings::kFlagSelected;
    p.offBuiltIn = Settings::kFlagCleared;
    p.offUser = Settings::kFlagSelected;
    p.panelFile[0] = path;
    // Red and green are the two low bytes, so the labels are expected in yellow.
    p.seiriColourOff = 0x00FFFF;
    opt.restoreSettings();
    EXPECT_EQ(shot().pixel(kBarePoint), source.pixel(kBarePoint));
    EXPECT_EQ(labelColour(1), QColor(255, 255, 0));

    // ON1 with its built-in picture; a new user picture for ON1 shows at "OK".
    press(1);
    EXPECT_EQ(shot().pixelColor(kBarePoint), builtIn[1]);
    // Changing the options alone doesn't touch the display. "OK" applies them to the state whose
    // button is pressed, here ON1.
    userPicture(1, path);
    EXPECT_EQ(shot().pixelColor(kBarePoint), builtIn[1]);
    opt.okButton->click();
    EXPECT_EQ(shot().pixel(kBarePoint), source.pixel(kBarePoint));
    // The picture is 200 wide, so x = 400 lies outside it. Grey there shows that the built-in
    // picture was replaced and not just painted over.
    EXPECT_EQ(shot().pixelColor(400, 5), kGrey);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
