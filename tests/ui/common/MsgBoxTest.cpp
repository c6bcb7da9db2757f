/*
 * Checks message boxes in three situations: answered from a script, really opened, and called with
 * nobody there to answer. Which one a call meets depends on state of the whole process, so each
 * test first sets up its own, by a scoped guard or by clearing the handler. A real box holds its
 * caller until it is answered; the tests that open one therefore queue a timer beforehand, which
 * reads the box from inside and then clicks it away. The remaining checks cover where lines break
 * and how wide the text may be.
 */
#include "ui/common/MsgBox.h"
#include "core/platform/BoxText.h"
#include "support/Fixtures.h"
#include "support/NobodyWaits.h"
#include "ui/common/FormZoom.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(MsgBox, UntitledBoxesCarryTheApplicationTitleAndAnswersComeFromTheScript) {
    ScopedMsgBoxes boxes;
    // One answer for two calls: the first call uses it up, and the second gets vbOK, the only
    // button that its style offers.
    boxes.answers = {platform::vbNo};
    EXPECT_EQ(platform::MsgBox(QStringLiteral("終了しますか？"), platform::vbYesNo),
              platform::vbNo);
    EXPECT_EQ(
        platform::MsgBox(QStringLiteral("x"), platform::vbCritical, QStringLiteral("エラー！")),
        platform::vbOK);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("ミモザRaz4"));
    EXPECT_EQ(boxes.shown[0].style, platform::vbYesNo);
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("エラー！"));
}

namespace {

/// The error box of a panel picture that is no picture, as the backlight
/// shows it.
const QString kInvalidPicture =
    QStringLiteral("エラーです。\r\n\r\nエラーコード：481　指定した画像の内容が不正です。"
                   "この部分では扱えません。");

/// Where a line of a box may end: after a stop, a comma, a colon, a bracket,
/// a separator or a space.
bool endsAtABoundary(const QString& line) {
    // Blank lines between paragraphs count as well, and the test for them has to come first,
    // because back() may not be called on an empty string.
    return line.isEmpty() || QStringLiteral("。、：）」/ 　").contains(line.back());
}

} // namespace

TEST(MsgBox, LongLinesBreakAtWordBoundariesOnly) {
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("/srv/bus/data/417/settings/417.in4");
    for (const QString& text : {kInvalidPicture, QStringLiteral("設定ファイル：") + path}) {
        for (const int width : {120, 200, 280, 400}) {
            const QString shown = platform::boxLines(text, metrics, width);
            QString joined = shown;
            // With the line breaks taken out on both sides the texts must be equal: breaking may
            // not lose, add or move a character, not even a space at the end of a line.
            EXPECT_EQ(joined.remove(QLatin1Char('\n')),
                      QString(text).remove(QStringLiteral("\r\n")));
            const QStringList lines = shown.split(QLatin1Char('\n'));
            // The last line is left out, as it ends where the text does, for example in "417.in4",
            // and not at a chosen break.
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                EXPECT_TRUE(endsAtABoundary(lines[i])) << lines[i].toStdString();
            }
            for (const QString& line : lines) {
                // A line wider than the box only where it has no place to break.
                if (metrics.horizontalAdvance(line) > width) {
                    // Broken again on its own, such a line must come back unchanged, which shows
                    // that it offered no place to break.
                    EXPECT_EQ(platform::boxLines(line, metrics, width), line);
                }
            }
        }
    }
    EXPECT_EQ(platform::boxLines(QStringLiteral("短い。\r\n\r\n二行目"), metrics, 400),
              QStringLiteral("短い。\n\n二行目"));
}

TEST(MsgBox, TheRealBoxShowsEveryWordOfTheInvalidPictureTextWhole) {
    // An empty handler takes away any script, so that the call below opens a real box.
    platform::setMsgBoxHandler({});
    QStringList lines;
    // Starts at the value that fails the check below, so a timer that never reached the label
    // cannot pass for a box that does not wrap.
    bool wraps = true;
    int width = 0;
    // Queued before the call and run by the box's own event loop once it is open. The locals
    // captured by reference outlive it, because MsgBox returns only after the click.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The name Qt itself gives to the text label inside a message box.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        wraps = label->wordWrap();
        lines = label->text().split(QLatin1Char('\n'));
        width = box->width();
        // Comes last, as the click closes the box; everything the checks need has been copied by
        // now.
        box->buttons().front()->click();
    });
    EXPECT_EQ(platform::MsgBox(kInvalidPicture, platform::vbOKOnly + platform::vbCritical,
                               QStringLiteral("エラー")),
              platform::vbOK);
    // The box breaks nothing itself: the lines are the text's, each ending
    // where a word does.
    EXPECT_FALSE(wraps);
    // The text alone has three lines: the heading, a blank one and the explanation. Breaking the
    // explanation can only add to them.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(QStringLiteral("扱えません。"));
    }));
    for (const QString& line : lines) {
        EXPECT_TRUE(endsAtABoundary(line)) << line.toStdString();
    }
    EXPECT_LE(width, QApplication::primaryScreen()->availableGeometry().width());
}

TEST(MsgBox, AZoomedBoxHasItsTextZoomedAndAsManyCharactersALineWhereTheScreenHoldsThem) {
    // The text gets 380 pixels per zoom step, unless half the screen is too narrow. At 800 and
    // zoom 1, half is 400 and the text gets 280, which leaves 120; at 1920 and zoom 3, half is 960
    // and the text gets 600, which leaves 360, three times as much.
    const struct {
        int screenWidth, zoom, textWidth;
    } cases[] = {
        {1920, 1, 380},
        {3840, 1, 380},
        {3840, 2, 760},
        {5120, 3, 1140},
        // Half the screen is the limit where that is narrower.
        {800, 1, 280},
        {1920, 3, 600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::boxTextWidth(c.screenWidth, c.zoom), c.textWidth)
            << c.screenWidth << " at " << c.zoom;
    }

    platform::setMsgBoxHandler({});
    const int basePx = QFontInfo(zoom::baseApplicationFont()).pixelSize();
    zoom::setCurrent(2);
    int labelPx = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        labelPx = QFontInfo(label->font()).pixelSize();
        box->buttons().front()->click();
    });
    platform::MsgBox(QStringLiteral("拡大"), platform::vbOKOnly);
    // Set back before the check, since the zoom belongs to the whole process and would reach the
    // tests that follow.
    zoom::setCurrent(1);
    EXPECT_EQ(labelPx, 2 * basePx);
}

namespace {

/// What the process writes to standard error while the guard lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        // Sends out what was written earlier, so that it does not end up in the captured text.
        std::fflush(stderr);
        // Keeps a second descriptor for the real standard error; without it there would be no way
        // back after the redirection. Redirecting the descriptor, not the stream, also catches
        // output that bypasses stdio.
        m_saved = ::dup(STDERR_FILENO);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    // A copy would hold the same saved descriptor and restore and close it a second time.
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture and returns what was caught; anything written later goes to the real
    // standard error again.
    QString text() {
        restore();
        // The file and the redirected descriptor share one position, which stands at the end after
        // the writing.
        std::rewind(m_file);
        QByteArray bytes;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0;) {
            bytes.append(chunk, static_cast<qsizetype>(n));
        }
        return QString::fromUtf8(bytes);
    }

private:
    void restore() {
        // Makes a second call harmless: text() restores first, and the destructor calls this
        // again.
        if (m_saved >= 0) {
            // Has to come before the switch back, or buffered output would miss the file.
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

} // namespace

TEST(MsgBox, WithNobodyWaitingABoxShowsNothingSaysItsTextAndIsAnsweredAsClosed) {
    ScopedNobodyWaits nobody;
    StandardErrorCapture err;
    // The answer is what closing the box would give: Cancel where there is one, No for a yes-no
    // question whichever button is the default, and OK where nothing else is offered.
    const struct {
        int style;
        int answer;
    } cases[] = {
        {platform::vbOKOnly + platform::vbCritical, platform::vbOK},
        {platform::vbOKCancel, platform::vbCancel},
        {platform::vbYesNo + platform::vbQuestion, platform::vbNo},
        {platform::vbYesNo + platform::vbDefaultButton2, platform::vbNo},
        {platform::vbYesNoCancel, platform::vbCancel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::MsgBox(QStringLiteral("箱%1").arg(c.style), c.style), c.answer);
    }
    EXPECT_EQ(platform::MsgBox(QStringLiteral("一行目\r\n二行目"), platform::vbOKOnly,
                               QStringLiteral("エラー")),
              platform::vbOK);
    const QString told = err.text();
    EXPECT_EQ(nobody.modalsOpened, 0);
    // Five boxes from the table and the one with two lines.
    EXPECT_EQ(platform::unansweredCount(), 6);
    // The number in the text is the style, here 0 + 16 for the first case, and the untitled box is
    // told under the application's title.
    EXPECT_TRUE(told.contains(QStringLiteral("ミモザRaz4: 箱16\n"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("エラー: 一行目\n二行目\n"))) << told.toStdString();

    // A new run counts afresh.
    platform::setNobodyWaits(true);
    EXPECT_EQ(platform::unansweredCount(), 0);
}
