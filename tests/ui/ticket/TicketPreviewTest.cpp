/*
 * Checks the ticket preview from the choice of a plug-in to the drawn picture. Reading a plug-in
 * fills the property list, the notes, the company box and the size of the picture; after that each
 * row shown, and each opening of the preview, hands the current stop to the plug-in. Most tests
 * use two scripted plug-ins that record their calls, and the last one loads the sample plug-in.
 * Drawing needs the preview option on, a plug-in path and a route, so tests set these up before
 * they step the run. Times in the expectations come from the manual clock.
 */
#include "ui/ticket/TicketPreview.h"
#include "ui/backlight/LoadedDisplay.h"

#include "core/route/FareFixtures.h"
#include "core/route/RunState.h"
#include "ui/common/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

using Info = CompanionLibrary::PlgInfo;

// Keys into the scripted plug-ins; no file has to exist at these paths.
const QString kPlain = QStringLiteral("/plg/plain.4SP");
const QString kCoded = QStringLiteral("/plg/coded.4SP");

// A plug-in that prints the date and the stop name, without bar codes or companies. Fields not set
// here are expected to read as not possible.
Info plainInfo() {
    Info info;
    info.set(Info::kWidth, 200);
    info.set(Info::kHeight, 80);
    info.set(Info::kDate, 1);
    info.set(Info::kStopName, 1);
    info.set(Info::kRouteMax, 999); // not shown without bar codes
    return info;
}

// The counterpart of plainInfo: what one prints the other does not, so a line of the property list
// that read the wrong field would show up. Its size differs too, which makes the change of plug-in
// visible in the picture.
Info codedInfo() {
    Info info;
    info.set(Info::kWidth, 230);
    info.set(Info::kHeight, 110);
    info.set(Info::kTime, 1);
    info.set(Info::kRoute, 1);
    info.set(Info::kBarCode, 1);
    info.set(Info::kBarCodeCount, 2);
    info.set(Info::kRouteMax, 999);
    info.set(Info::kBarCodeMethod, 0);
    info.set(Info::kStopFirst, 3);
    info.set(Info::kStopLast, 45);
    info.set(Info::kCompanies, 2);
    return info;
}

// Sends the press straight to the widget and returns when it has been handled. The point (5, 5)
// lies near the top left corner; the global position is derived from it for handlers that place
// something on the screen.
void press(QWidget* target, Qt::MouseButton button) {
    const QPoint local(5, 5);
    QMouseEvent e(QEvent::MouseButtonPress, local, target->mapToGlobal(local), button, button,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

/// The loaded display with route 12 of the samples and two scripted plug-ins.
class TicketPreviewTest : public LoadedDisplay {
protected:
    // Runs after the base class has set up the display, and empties the controls so that only what
    // the test's plug-in writes is counted.
    TicketPreviewTest() {
        opt.pluginProperties->clear();
        opt.pluginNotesBox->clear();
        panel->companyCombo->clear();
        // The fields are the information, the notes and the company names; this plug-in has no
        // names.
        scripted.plugins[kPlain] = {plainInfo(), QStringLiteral("番号だけ"), {}};
        scripted.plugins[kCoded] = {codedInfo(),
                                    QStringLiteral("一行目\r\n二行目"),
                                    {QStringLiteral("甲交通"), QStringLiteral("乙バス")}};
        opt.folderBoxes[0]->setText(QStringLiteral(FARE417_SAMPLES));
    }
    // Puts the controls back before the base class is destroyed: the derived destructor runs
    // first, so they still exist here.
    ~TicketPreviewTest() override {
        opt.pluginProperties->clear();
        opt.pluginNotesBox->clear();
        panel->companyCombo->clear();
        panel->previewButton->setChecked(false);
    }

    QStringList list1() const {
        QStringList lines;
        for (int i = 0; i < opt.pluginProperties->count(); ++i) {
            lines << opt.pluginProperties->item(i)->text();
        }
        return lines;
    }
    /// Route 12 from section 1 through the keypad displays, as "リセット" does.
    void setRoute12() {
        panel->keypadReadouts[0]->setText(QStringLiteral("00012"));
        panel->keypadReadouts[2]->setText(QStringLiteral("1"));
        // The readouts must be filled before this call, which reads them.
        panel->resetFromKeypad();
        // On failure this ends only the helper; the calling test goes on.
        ASSERT_EQ(panel->run.RecordCount, 30);
    }
    void usePlugin(const QString& path) {
        // Both are needed for a drawing: the option alone has no plug-in, and the path alone is
        // ignored while the option is off.
        opt.usePreview->setCheckState(Qt::Checked);
        opt.pluginBox->setText(path);
    }
    void forward() { panel->stepForward(); }
};

TEST(TicketPreviewDate, TicketDateIsMonthDayYear) {
    EXPECT_EQ(TicketPreview::ticketDateText(QDate(2026, 4, 1)), QStringLiteral("04-01-2026"));
}

TEST_F(TicketPreviewTest, PropertyListHasSixLinesWithoutBarCodesAndTenWithThem) {
    // readPlugin gives 2 for a plug-in that was read and 0 for an empty or unknown path.
    ASSERT_EQ(opt.readPlugin(kPlain), 2);
    EXPECT_EQ(list1(), QStringList({
                           QStringLiteral("日付の印字 ---> 可能"),
                           QStringLiteral("時刻の印字 ---> 不可"),
                           QStringLiteral("系統番号の印字 ---> 不可"),
                           QStringLiteral("停名の印字 ---> 可能"),
                           QStringLiteral("バーコード印字 ---> 不可"),
                           QStringLiteral("社名切り替え:---> 不可"),
                       }));
    EXPECT_EQ(opt.pluginNotesBox->toPlainText(), QStringLiteral("番号だけ"));
    // The control and the bitmap behind it both take the size the plug-in asks for.
    EXPECT_EQ(panel->previewPicture->size(), QSize(200, 80));
    EXPECT_EQ(panel->previewPicture->bitmap().size(), QSize(200, 80));
    EXPECT_EQ(panel->companyCombo->count(), 0);

    // Read without clearing anything in between: the ten lines expected below must replace the
    // six, not follow them.
    ASSERT_EQ(opt.readPlugin(kCoded), 2);
    EXPECT_EQ(list1(), QStringList({
                           QStringLiteral("日付の印字 ---> 不可"),
                           QStringLiteral("時刻の印字 ---> 可能"),
                           QStringLiteral("系統番号の印字 ---> 可能"),
                           QStringLiteral("停名の印字 ---> 不可"),
                           QStringLiteral("バーコード印字 ---> 可能"),
                           QStringLiteral("バーコード本数 ---> 2"),
                           QStringLiteral("バーコード系統方式 ---> 系統番号＋往復フラグ"),
                           QStringLiteral("設定可能な系統範囲 ---> 1 ～ 999"),
                           QStringLiteral("停留所認識範囲 ---> 3 ～ 45"),
                           QStringLiteral("社名切り替え:---> 可能"),
                       }));
    EXPECT_EQ(panel->previewPicture->size(), QSize(230, 110));
    ASSERT_EQ(panel->companyCombo->count(), 2);
    EXPECT_EQ(panel->companyCombo->itemText(1), QStringLiteral("乙バス"));
    // The names are asked for only from the plug-in that has companies, after its information and
    // notes.
    EXPECT_EQ(scripted.pluginCalls,
              std::vector<QString>({"GetPlgInfo " + kPlain, "SetPlgComment " + kPlain,
                                    "GetPlgInfo " + kCoded, "SetPlgComment " + kCoded,
                                    "SetCorpAddList " + kCoded}));

    Info serial = codedInfo();
    serial.set(Info::kBarCodeMethod, 1);
    scripted.plugins[kCoded].info = serial;
    // Reads the same path again with method 1 in place of 0. Index 6 is the seventh line, the bar
    // code method.
    opt.readPlugin(kCoded);
    EXPECT_EQ(list1()[6], QStringLiteral("バーコード系統方式 ---> 連番式"));
}

TEST_F(TicketPreviewTest, NoPluginOrAnEmptyPathChangesNothing) {
    // Fills the list, notes and picture first, so that "nothing changed" can be told from "was
    // empty anyway".
    ASSERT_EQ(opt.readPlugin(kCoded), 2);
    const QStringList before = list1();
    scripted.pluginCalls.clear();
    EXPECT_EQ(opt.readPlugin(QString()), 0);
    // An empty path ends before the library is called, while an unknown one costs a single
    // GetPlgInfo.
    EXPECT_TRUE(scripted.pluginCalls.empty());
    EXPECT_EQ(opt.readPlugin(QStringLiteral("/plg/none.4SP")), 0);
    EXPECT_EQ(scripted.pluginCalls, std::vector<QString>{"GetPlgInfo /plg/none.4SP"});
    EXPECT_EQ(list1(), before);
    // The notes were given with "\r\n"; the text box returns its lines separated by "\n".
    EXPECT_EQ(opt.pluginNotesBox->toPlainText(), QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(panel->previewPicture->size(), QSize(230, 110));
}

TEST_F(TicketPreviewTest, ChoosingAPluginTakesItOrTellsWhyNot) {
    opt.usePreview->click(); // the plug-in frame works only while the preview is on
    opt.pluginBox->setText(QStringLiteral("/old/choice.4SP"));
    // Leftovers from an earlier plug-in, there to show when the company box is emptied.
    panel->companyCombo->addItems({QStringLiteral("前の社名"), QStringLiteral("もう一つ")});

    scripted.fileAnswers = {QString()}; // cancelled
    opt.pluginChooseButton->click();
    ASSERT_EQ(scripted.fileCalls.size(), 1u);
    EXPECT_EQ(scripted.fileCalls[0].filter,
              QStringList({QStringLiteral("整理券プラグイン(*.4SP)"), QStringLiteral("*.4SP")}));
    EXPECT_EQ(scripted.fileCalls[0].title, QStringLiteral("プラグインの選択"));
    // A cancelled choice is answered like an unusable file: a message and an empty company box,
    // while the old path stays in its box.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt,
              QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("プラグインロードエラー"));
    EXPECT_EQ(boxes.shown[0].style, platform::vbOKOnly + platform::vbCritical);
    EXPECT_EQ(panel->companyCombo->count(), 0);
    EXPECT_EQ(opt.pluginBox->text(), QStringLiteral("/old/choice.4SP"));

    scripted.fileAnswers = {QStringLiteral("/plg/not-a-plugin.txt")};
    opt.pluginChooseButton->click();
    // The second failure adds one message, and the successful choice after it adds none.
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(opt.pluginBox->text(), QStringLiteral("/old/choice.4SP"));

    scripted.fileAnswers = {kCoded};
    opt.pluginChooseButton->click();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(opt.pluginBox->text(), kCoded);
    EXPECT_EQ(panel->companyCombo->count(), 2); // emptied, then filled by the plug-in
    EXPECT_EQ(list1().size(), 10);

    // The cross forgets the choice; the panel's list and box stay as they are.
    opt.pluginForgetButton->click();
    EXPECT_EQ(opt.pluginBox->text(), QString());
    EXPECT_EQ(opt.pluginProperties->count(), 0);
    EXPECT_EQ(opt.pluginNotesBox->toPlainText(), QString());
    EXPECT_EQ(panel->companyCombo->count(), 2);
    EXPECT_EQ(panel->previewPicture->size(), QSize(230, 110));
}

TEST_F(TicketPreviewTest, TheDateButtonWritesYearMonthDayAndACancelKeepsIt) {
    opt.usePreview->click(); // the date frame works only while the preview is on
    CompanionLibrary::DateRecord date;
    date.year = 2009;
    date.month = 3;
    date.day = 5;
    // The first click gets a date, the second a cancel, which must leave the label as it is.
    scripted.dateAnswers = {date, std::nullopt};
    opt.dateChooseButton->click();
    // Month and day are padded to two digits: 3 and 5 become 03 and 05.
    EXPECT_EQ(opt.fixedDateLabel->text(), QStringLiteral("2009/03/05"));
    opt.dateChooseButton->click();
    EXPECT_EQ(opt.fixedDateLabel->text(), QStringLiteral("2009/03/05"));
}

TEST_F(TicketPreviewTest, TheFramesShowOnlyWhileThePreviewIsOn) {
    // Off, on and off again: both frames are checked for being enabled and for being hidden, as
    // either could change without the other.
    for (QGroupBox* frame : {opt.pluginFrame, opt.dateFrame}) {
        EXPECT_FALSE(frame->isEnabled());
        EXPECT_TRUE(frame->isHidden());
    }
    opt.usePreview->click();
    for (QGroupBox* frame : {opt.pluginFrame, opt.dateFrame}) {
        EXPECT_TRUE(frame->isEnabled());
        EXPECT_FALSE(frame->isHidden());
    }
    opt.usePreview->click();
    for (QGroupBox* frame : {opt.pluginFrame, opt.dateFrame}) {
        EXPECT_FALSE(frame->isEnabled());
        EXPECT_TRUE(frame->isHidden());
    }
}

TEST_F(TicketPreviewTest, PreviewOffClearsTheBoxAndCallsNoPlugin) {
    setRoute12();
    opt.pluginBox->setText(kCoded);
    // Blackened first, so a white bitmap afterwards shows that the step cleared it.
    panel->previewPicture->bitmap().fill(Qt::black);
    forward();
    EXPECT_TRUE(scripted.drawCalls.empty());
    QImage white(panel->previewPicture->bitmap().size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(panel->previewPicture->bitmap(), white);
}

TEST_F(TicketPreviewTest, EachRowHandsTheStopToThePlugin) {
    // Fills the company box, which has to happen before index 1 can be selected on the next line.
    ASSERT_EQ(opt.readPlugin(kCoded), 2);
    panel->companyCombo->setCurrentIndex(1);
    usePlugin(kCoded);
    setRoute12();
    forward();
    // Setting the route draws row 1 and the step draws row 2, so the calls are numbered one below
    // their rows.
    ASSERT_EQ(scripted.drawCalls.size(), 2u); // the start row, then row 2
    const ScriptedCompanion::DrawCall& c = scripted.drawCalls[1];
    EXPECT_EQ(c.path, kCoded);
    EXPECT_EQ(c.size, QSize(230, 110));
    EXPECT_EQ(c.stopName, QStringLiteral("本町一丁目"));
    EXPECT_EQ(c.dateText, QStringLiteral("04-01-2026"));
    EXPECT_EQ(c.timeText, QStringLiteral("09:00:03")); // after the 3 s lamp test
    EXPECT_EQ(c.route, 12);
    EXPECT_EQ(c.ticketNo, 2);
    EXPECT_EQ(c.row, 2);
    EXPECT_EQ(c.company, 1);
    EXPECT_EQ(scripted.drawCalls[0].stopName, QStringLiteral("みどり台駅北口"));

    // With no company selected the index -1 is passed on as it is.
    panel->companyCombo->setCurrentIndex(-1);
    optctl::setOptionValue(opt.dateChoice[2], true);
    // The third date choice hands over the label's text unchanged, year first, unlike the
    // month-first form of the clock's date.
    opt.fixedDateLabel->setText(QStringLiteral("2009/03/25"));
    forward();
    EXPECT_EQ(scripted.drawCalls.back().dateText, QStringLiteral("2009/03/25"));
    EXPECT_EQ(scripted.drawCalls.back().company, -1);
}

TEST_F(TicketPreviewTest, TheKeptDateStaysThatOfTheRouteSetAcrossMidnight) {
    usePlugin(kPlain);
    optctl::setOptionValue(opt.dateChoice[1], true);
    // The clock starts at 09:00:00, and 14 h 59 min 50 s later it is 23:59:50.
    clock.clock.advance((14 * 3600 + 59 * 60 + 50) * 1000LL); // 23:59:50
    setRoute12();
    // The lamp test of the route set has moved the clock to 23:59:53, so one more minute gives
    // 00:00:53 on the next day.
    clock.clock.advance(60 * 1000); // past midnight
    forward();
    // Only the date is kept from the route set; the time beside it is read at the drawing.
    EXPECT_EQ(scripted.drawCalls.back().dateText, QStringLiteral("04-01-2026"));
    EXPECT_EQ(scripted.drawCalls.back().timeText, QStringLiteral("00:00:53"));

    // The default option follows the clock at every drawing.
    optctl::setOptionValue(opt.dateChoice[0], true);
    forward();
    EXPECT_EQ(scripted.drawCalls.back().dateText, QStringLiteral("04-02-2026"));

    // Back to the kept date: using the other option in between has not overwritten it.
    optctl::setOptionValue(opt.dateChoice[1], true);
    forward();
    EXPECT_EQ(scripted.drawCalls.back().dateText, QStringLiteral("04-01-2026"));
    // Setting the route again, now on the second day, renews the kept date.
    setRoute12();
    EXPECT_EQ(scripted.drawCalls.back().dateText, QStringLiteral("04-02-2026"));
}

TEST_F(TicketPreviewTest, Check4WidensAndNarrowsTheWindow) {
    EXPECT_EQ(panel->previewButton->text(), QStringLiteral(">>"));
    // The second round shows that closing restores the state the first one started from.
    for (int round = 0; round < 2; ++round) {
        panel->previewButton->click();
        // 9000 / 15 = 600 pixels, the width checked again at the end of the test.
        EXPECT_EQ(panel->width(), 9000 / 15);
        EXPECT_EQ(panel->previewButton->text(), QStringLiteral("<<"));
        EXPECT_EQ(panel->previewButton->toolTip(), QStringLiteral("整理券プレビューを隠します"));
        panel->previewButton->click();
        EXPECT_EQ(panel->width(), 353); // the window's own width, as at the start
        EXPECT_EQ(panel->previewButton->text(), QStringLiteral(">>"));
        EXPECT_EQ(panel->previewButton->toolTip(), QStringLiteral("整理券プレビューを開きます"));
    }
    // A restored value opens the window as a click does.
    panel->previewButton->setChecked(true);
    EXPECT_EQ(panel->width(), 600);
}

TEST_F(TicketPreviewTest, TheOpenPreviewStaysOnTheScreenAndThePanelGoesBackWhenItCloses) {
    const QRect area = panel->screen()->availableGeometry();
    // QRect::right() is the last column inside, so 1 is added to get the edge itself. A frame of
    // width w placed at right - w then ends exactly there.
    const int right = area.right() + 1;
    panel->move(right - panel->frameGeometry().width(), 100); // at the right edge
    const QPoint narrowAt = panel->pos();
    panel->previewButton->click();
    EXPECT_LE(panel->frameGeometry().right(), area.right());
    // The window is wider now but still ends at the edge, so it must have moved left by the
    // difference.
    EXPECT_EQ(panel->frameGeometry().right() + 1, right); // grown to the left
    panel->previewButton->click();
    // Closing has to undo that move; otherwise the narrow panel would stay where the wide one
    // began.
    EXPECT_EQ(panel->pos(), narrowAt);
    EXPECT_EQ(panel->frameGeometry().right() + 1, right); // back at the edge, not beyond

    // With room on the right the panel keeps its place.
    panel->move(area.left(), 100);
    panel->previewButton->click();
    EXPECT_EQ(panel->pos(), QPoint(area.left(), 100));
    panel->previewButton->click();
    EXPECT_EQ(panel->pos(), QPoint(area.left(), 100));
}

// The preview shows the stop the run stands at as soon as ">>" opens it and
// again when the operator picks another company, not only at the next step.
TEST_F(TicketPreviewTest, OpeningThePreviewOrChoosingACompanyDrawsTheCurrentStop) {
    ASSERT_EQ(opt.readPlugin(kCoded), 2);
    // Opened and closed again, so the later click opens it. Without a route this must not lead to
    // a drawing.
    panel->previewButton->click(); // no route yet: nothing to draw
    panel->previewButton->click();
    setRoute12(); // the preview option is still off
    forward();
    EXPECT_TRUE(scripted.drawCalls.empty());

    usePlugin(kCoded);
    // The route set ended at 09:00:03, so the drawing at the next opening is stamped 09:00:08: the
    // time is that of the opening, not of the step.
    clock.clock.advance(5000);
    panel->previewButton->click();
    ASSERT_EQ(scripted.drawCalls.size(), 1u);
    EXPECT_EQ(scripted.drawCalls[0].stopName, QStringLiteral("本町一丁目"));
    EXPECT_EQ(scripted.drawCalls[0].row, 2);
    EXPECT_EQ(scripted.drawCalls[0].ticketNo, 2);
    EXPECT_EQ(scripted.drawCalls[0].timeText, QStringLiteral("09:00:08"));
    // Reading the plug-in has left the first of its companies selected.
    EXPECT_EQ(scripted.drawCalls[0].company, 0);

    panel->previewButton->click(); // closing draws nothing
    EXPECT_EQ(scripted.drawCalls.size(), 1u);
    panel->previewButton->click();
    ASSERT_EQ(scripted.drawCalls.size(), 2u);

    // A key press changes the selection as a user does. QComboBox emits its activated signal for
    // this, which setCurrentIndex does not.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(panel->companyCombo, &down);
    ASSERT_EQ(panel->companyCombo->currentIndex(), 1);
    ASSERT_EQ(scripted.drawCalls.size(), 3u);
    EXPECT_EQ(scripted.drawCalls[2].company, 1);
    // The row is still 2: choosing a company draws again without moving the run.
    EXPECT_EQ(scripted.drawCalls[2].row, 2);
}

TEST_F(TicketPreviewTest, RightPressPopsUpTheMenuAndCopyPutsThePictureOnTheClipboard) {
    panel->previewButton->click();
    // The left button comes first, while the menu is still closed, to show that it does not open
    // it.
    press(panel->previewPicture, Qt::LeftButton);
    EXPECT_FALSE(panel->previewMenu->isVisible());
    press(panel->previewPicture, Qt::RightButton);
    EXPECT_TRUE(panel->previewMenu->isVisible());
    ASSERT_EQ(panel->previewMenu->actions().size(), 1);
    EXPECT_EQ(panel->previewMenu->actions()[0]->text(), QStringLiteral("コピー(&C)"));
    panel->previewMenu->hide();

    // A reference to the picture's own bitmap, so the pixels set here are those the copy has to
    // deliver.
    QImage& bitmap = panel->previewPicture->bitmap();
    bitmap.fill(Qt::white);
    // One odd pixel away from the middle: a blank or shifted copy would not match.
    bitmap.setPixel(3, 4, qRgb(10, 20, 30));
    // Text left on the clipboard would show that the picture was added to the old content or not
    // copied at all.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    panel->previewCopyAction->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, bitmap.convertToFormat(QImage::Format_RGB32));
}

/// Dark pixels of image inside r.
int darkPixels(const QImage& image, const QRect& r) {
    // Dark means a grey value below 128, so light smoothing at the edges of the glyphs is not
    // counted. Both ends of the rectangle are included, and it has to lie inside the image.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return n;
}

TEST_F(TicketPreviewTest, TheSamplePluginDrawsStopNameAndTicketNumber) {
    setCompanion(nullptr); // the real library with the shipped plug-in
    const QString plugin = QStringLiteral(FARE417_SAMPLES "/plugins/numbered.4SP");
    ASSERT_EQ(opt.readPlugin(plugin), 2);
    usePlugin(plugin);
    setRoute12();
    // Opened after the route is set, so the stop at row 1 is drawn at once.
    panel->previewButton->click();

    // The sample draws the number in the top right and the stop at the bottom.
    const QRect number(120, 4, 92, 54);
    const QRect stop(8, 66, 204, 24);
    // Grabs the widget, not its bitmap, to test what is really shown; the last check compares the
    // two.
    const auto shown = [this] {
        return panel->previewPicture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage row1 = shown();
    // Makes sure that both areas, which reach to x = 211 and y = 89, lie inside the picture before
    // pixels are read from them.
    ASSERT_EQ(row1.size(), QSize(220, 93));
    EXPECT_GT(darkPixels(row1, number), 50);
    EXPECT_GT(darkPixels(row1, stop), 50);

    // Another stop: both change. The same ticket with another stop name: only
    // the stop changes.
    forward();
    const QImage row2 = shown();
    EXPECT_NE(row1.copy(number), row2.copy(number));
    EXPECT_NE(row1.copy(stop), row2.copy(stop));
    // Only the name in the table changes. showRow draws the same row again, so the ticket number
    // must stay identical pixel for pixel.
    panel->run.FareTable[2].StopName = QStringLiteral("別の停留所");
    panel->showRow(2);
    const QImage renamed = shown();
    EXPECT_EQ(row2.copy(number), renamed.copy(number));
    EXPECT_NE(row2.copy(stop), renamed.copy(stop));
    EXPECT_EQ(renamed, panel->previewPicture->bitmap().convertToFormat(QImage::Format_RGB32));
}

} // namespace
