/*
 * Pins down the binary settings file and its way to and from the windows. The first tests work on
 * bytes alone: they build the expected layout by hand, then cut, extend or overwrite encoded
 * buffers and look at the error number decode raises. The later ones use a fixture with real
 * windows and a temporary folder, where a save collects the controls into the shared settings
 * buffer and a load puts the file back into them. Message boxes are recorded, so a test can tell a
 * silent start from a refused file. The executable path decides where the files lie, and it has to
 * be set before a load or save and cleared afterwards.
 */
#include "core/settings/SettingsFile.h"

#include "app/DisplaySettings.h"
#include "core/platform/Twips.h"
#include "core/text/Cp932.h"
#include "support/ChildProcess.h"
#include "support/SettingsBuffers.h"
#include "ui/backlight/LoadedDisplay.h"
#include "ui/common/WindowPlace.h"
#include "ui/display/FareCell.h"
#include "ui/display/StopNameStrip.h"
#include "ui/options/OptionControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Settings::SettingsBuffer;

namespace {

/// Expected file bytes, written out field by field from the record tables.
struct Bytes {
    QByteArray b;
    // Puts the low byte first, so 29 becomes 1D 00 and -1 becomes FF FF. Returning the object lets
    // a record be written as one chain in file order.
    Bytes& i16(int v) {
        b.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
        return *this;
    }
    // Takes 64 bits so that unsigned colours and negative positions both pass unchanged; the four
    // low bytes are kept, which turns -15 into F1 FF FF FF.
    Bytes& i32(int64_t v) {
        for (int shift = 0; shift < 32; shift += 8) {
            b.append(static_cast<char>((v >> shift) & 0xFF));
        }
        return *this;
    }
    Bytes& zeros16(int n) {
        for (int i = 0; i < n; ++i) {
            i16(0);
        }
        return *this;
    }
    // A text is its byte count in 16 bits followed by the bytes, with no terminator. An empty text
    // therefore still takes two bytes.
    Bytes& str(const QByteArray& text = {}) {
        i16(static_cast<int>(text.size()));
        b.append(text);
        return *this;
    }
};

// --- the byte layout ----------------------------------------------------------

TEST(SettingsFileBytes, AFileWithEmptyTextsIs428BytesWithEveryRecordInPlace) {
    // Fields get values that differ from zero and mostly from their neighbours, so that two fields
    // swapped or written with the wrong width show in the hex dump.
    SettingsBuffer in = zeroBuffer();
    in.panelInfo.autoSeiriNum = 1;
    in.panelInfo.seiriColourOff = 0xFFFFFF;
    in.panelInfo.on2User = -1;
    in.degitInfo.backColour = 0x808080;
    in.degitInfo.columnCell = 29;
    in.chimeiInfo.backColour = 0x123456;
    in.chimeiInfo.fontMode = -1;
    in.chimeiInfo.tsugiwaBold = 2;
    in.soundInfo.stepFixed = -1;
    in.soundInfo.stepColumn = 149;
    in.soundInfo.tapeAsync = -1;
    in.seiriPrevInfo.usePreview = 1;
    in.seiriPrevInfo.dateFixed = -1;
    in.ctrlDataInfo = {1, 2000, 3000, 1, 1, -15, 0x01020304};
    in.formInfo = {150, 300};
    in.customColors[0] = 0xABCDEF;
    in.customColors[16] = 0x11;
    in.degitFormat[0] = {1, 2, 3};
    in.degitFormat[29] = {-1, 0, 1};

    Bytes e;
    // The offset at which each record begins, noted before the record is appended. If the layout
    // changes, the comparison below names the first record that moved.
    std::vector<qsizetype> starts;
    starts.push_back(e.b.size()); // 1 FolderInfo
    e.str().str();
    starts.push_back(e.b.size()); // 2 PanelInfo
    e.i16(1).i32(0xFFFFFF).i32(0).i32(0).i16(0).i16(0).zeros16(7).i16(-1).str().str().str();
    starts.push_back(e.b.size()); // 3 DegitInfo
    e.i32(0x808080).i32(0).i32(0).zeros16(9).i16(29);
    starts.push_back(e.b.size()); // 4 ChimeiInfo
    e.i32(0x123456).i32(0).i16(-1).i16(0).i16(0).i32(0).i16(0).i16(2);
    starts.push_back(e.b.size()); // 5 SoundInfo
    e.str().str().i16(-1).zeros16(3).str().i16(149).str().str().str();
    e.zeros16(3).i16(-1).str().str().str().str();
    starts.push_back(e.b.size()); // 6 SeiriPrevInfo
    e.i16(1).str().i16(0).i16(0).i16(-1).str();
    starts.push_back(e.b.size()); // 7 CtrlDataInfo
    e.i16(1).i32(2000).i32(3000).i16(1).i16(1).i32(-15).i32(0x01020304);
    starts.push_back(e.b.size()); // 8 FormInfo
    e.i32(150).i32(300);
    starts.push_back(e.b.size()); // 9 CustomColors
    e.i32(0xABCDEF);
    for (int i = 1; i < 16; ++i) {
        e.i32(0);
    }
    e.i32(0x11);
    starts.push_back(e.b.size()); // 10 cell count
    // The number of cell entries stands in the file ahead of the entries themselves.
    e.i16(30);
    starts.push_back(e.b.size()); // 11 DegitFormat x 30
    e.i16(1).i16(2).i16(3);
    for (int i = 1; i < 29; ++i) {
        e.zeros16(3);
    }
    e.i16(-1).i16(0).i16(1);

    // Each difference is the size of a record with empty texts: record 1 is two counts, 4 bytes;
    // record 9 is 17 colours of 4 bytes, from 178 to 246. The 30 cell entries of 6 bytes begin at
    // 248 and end at 428. Other tests here poke bytes at these offsets.
    EXPECT_EQ(starts, (std::vector<qsizetype>{0, 4, 44, 76, 98, 136, 148, 170, 178, 246, 248}));
    ASSERT_EQ(e.b.size(), SettingsFile::kEmptyTextsSize);
    const QByteArray bytes = SettingsFile::encode(in);
    // Compared as spaced hex text, so a failure shows where the bytes part.
    EXPECT_EQ(bytes.toHex(' ').toStdString(), e.b.toHex(' ').toStdString());
    EXPECT_EQ(SettingsFile::decode(bytes), in);
}

TEST(SettingsFileBytes, TextsAreStoredWithTheirShiftJisByteCount) {
    struct Case {
        QString text;
        QByteArray stored; // count and bytes
    } const cases[] = {
        {QString(), QByteArray::fromHex("0000")},
        {QStringLiteral("運"), QByteArray::fromHex("0200895e")},
        {QStringLiteral("C:\\あ"), QByteArray::fromHex("0500433a5c82a0")},
        {QStringLiteral("ｽｸ"), QByteArray::fromHex("0200bdb8")},
    };
    for (const Case& c : cases) {
        SettingsBuffer in;
        in.folderInfo.fareFolder = c.text;
        const QByteArray bytes = SettingsFile::encode(in);
        // The empty size already holds the two count bytes of this text, so they are taken off
        // again. For the third case the 7 stored bytes give 428 + 7 - 2 = 433.
        EXPECT_EQ(bytes.size(), SettingsFile::kEmptyTextsSize + c.stored.size() - 2);
        // The fare folder is the first field of the first record, so its count and bytes are what
        // the file begins with.
        EXPECT_EQ(bytes.left(c.stored.size()).toHex(), c.stored.toHex());
        EXPECT_EQ(SettingsFile::decode(bytes).folderInfo.fareFolder, c.text);
    }
}

// The count is a signed 16-bit number, which limits a text to 32767 bytes. Cutting has to respect
// double-byte characters, or the last byte kept would be half a character and would decode to
// something else.
TEST(SettingsFileBytes, ATextTooLongForItsCountIsCutAfterTheLastWholeCharacter) {
    const int limit = SettingsFile::kMaxTextBytes;
    struct Case {
        QString text;
        int keptBytes;
    } const cases[] = {
        {QString(limit, QLatin1Char('a')), limit},
        {QString(limit + 5, QLatin1Char('a')), limit},
        // 32766 bytes of double-byte characters; the next one would end past it.
        {QString(limit, QChar(0x3042)), limit - 1},
        {QLatin1Char('a') + QString(limit, QChar(0x3042)), limit},
    };
    for (const Case& c : cases) {
        const QByteArray kept = SettingsFile::textBytes(c.text);
        EXPECT_EQ(kept.size(), c.keptBytes);
        // The kept bytes have to be an unchanged beginning of the full encoding; nothing is
        // replaced or added at the cut.
        EXPECT_TRUE(cp932::encode(c.text).startsWith(kept));
        SettingsBuffer in;
        in.soundInfo.tapeSound = c.text;
        const SettingsBuffer out = SettingsFile::decode(SettingsFile::encode(in));
        EXPECT_EQ(out.soundInfo.tapeSound, cp932::decode(kept));
        // The fields after the cut text are still read from their place.
        EXPECT_EQ(out, [&] {
            SettingsBuffer expected = in;
            expected.soundInfo.tapeSound = cp932::decode(kept);
            return expected;
        }());
    }
}

/// The error number decode refuses the bytes with, 0 when they read.
int refusal(const QByteArray& bytes) {
    // Only a RunError is turned into a number. Another kind of exception leaves the helper and
    // fails the test that called it.
    try {
        SettingsFile::decode(bytes);
        return 0;
    } catch (const platform::RunError& e) {
        return e.number();
    }
}

// Overwrites two bytes in place, low byte first, and leaves the length alone, so the fields behind
// it keep their offsets. Both positions have to lie inside the array.
void poke16(QByteArray& bytes, qsizetype at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

TEST(SettingsFileBytes, AFileReadsOnlyWhenAllOfItIsThereAndNothingFollows) {
    SettingsBuffer in;
    in.folderInfo.fareFolder = QStringLiteral("運賃");
    in.panelInfo.seiriColourOn2 = 0x0A0B0C;
    in.ctrlDataInfo = {1, 500, 600, 1, 0, 1500, 3000};
    in.formInfo = {45, 90};
    in.degitFormat[5] = {2, 1, -1};
    const QByteArray full = SettingsFile::encode(in);
    ASSERT_EQ(refusal(full), 0);
    EXPECT_EQ(SettingsFile::decode(full), in);

    // Cut anywhere, inside a text, a number or the last cell entry.
    for (qsizetype n = 0; n < full.size(); ++n) {
        // The loop begins at length 0, so decode itself refuses an empty array as cut short. That
        // an empty file is a quiet start is decided on the way to decode, as a later test with the
        // windows shows.
        EXPECT_EQ(refusal(full.left(n)), SettingsFile::kErrCutShort) << n;
    }
    // One surplus zero byte is enough for a refusal, and with the other number: the content was
    // complete, but the file does not end where it should.
    EXPECT_EQ(refusal(full + QByteArray(1, '\0')), SettingsFile::kErrBadFormat);
}

// Decode refuses values that the encoding of a field cannot produce, such as a check box state
// outside 0 to 2 or an option button that is neither 0 nor -1. Values that merely lie beyond a
// list or a range pass here, and the control that receives them has to refuse them.
TEST(SettingsFileBytes, AFieldHoldingWhatItsEncodingNeverDoesRefusesTheFile) {
    // Offsets in a file whose texts are all empty.
    struct Case {
        const char* field;
        qsizetype at;
        int value;
        int refused; // 0: the file reads
    } const cases[] = {
        {"Check1", 4, 3, SettingsFile::kErrBadFormat},
        {"Check1", 4, -1, SettingsFile::kErrBadFormat},
        {"Check1 grayed", 4, 2, 0},
        {"Option3(0)", 22, 1, SettingsFile::kErrBadFormat},
        {"Option3(0) selected", 22, -1, 0},
        {"Combo4(0)", 58, -2, SettingsFile::kErrBadFormat},
        {"Combo4(0) nothing selected", 58, -1, 0},
        {"Combo4(0) beyond its list: for the list to refuse", 58, 500, 0},
        {"Check5 grayed", 96, 2, 0},
        {"late-night fare", 158, 3, SettingsFile::kErrBadFormat},
        {"preview open grayed", 160, 2, 0},
        {"back entry frame: for the panel to refuse", 148, 7, 0},
        {"cell count", 246, -1, 0},
        {"Shift of cell 1", 248, -5, 0},
    };
    const QByteArray good = SettingsFile::encode(SettingsBuffer{});
    // The offsets in the table hold while the texts are empty, so a default buffer that gained a
    // text would make the cases hit other fields. This stops the test before that.
    ASSERT_EQ(good.size(), SettingsFile::kEmptyTextsSize);
    for (const Case& c : cases) {
        QByteArray bytes = good;
        poke16(bytes, c.at, c.value);
        EXPECT_EQ(refusal(bytes), c.refused) << c.field << " = " << c.value;
    }
}

// The stored count is read but does not steer how many entries follow. With a count of 31,
// trusting it would ask for 6 bytes past the end; with 5, it would leave 25 entries as surplus
// bytes.
TEST(SettingsFileBytes, ThirtyCellEntriesFollowWhateverRecordTenSays) {
    SettingsBuffer in;
    for (int i = 0; i < Settings::kDegitFormatCount; ++i) {
        // Each entry is different and the last number goes down to -29, so an entry that is
        // skipped, repeated or moved changes the result.
        in.degitFormat[static_cast<size_t>(i)] = {
            static_cast<int16_t>(i), static_cast<int16_t>(i % 3), static_cast<int16_t>(-i)};
    }
    for (const int count : {0, 5, 31, -1}) {
        QByteArray bytes = SettingsFile::encode(in);
        bytes[246] = static_cast<char>(count & 0xFF);
        bytes[247] = static_cast<char>((count >> 8) & 0xFF);
        EXPECT_EQ(SettingsFile::decode(bytes), in) << count;
        // Written back, the count is 30 again.
        EXPECT_EQ(SettingsFile::encode(SettingsFile::decode(bytes)).mid(246, 2),
                  QByteArray::fromHex("1e00"));
    }
}

// One pixel is 15 twips. 143165576 pixels are 2147483640 twips, 7 below the largest 32-bit number,
// and one more pixel would be 2147483655. The conversion stops at the end of the range there,
// since a wrapped value would put a window on the opposite side.
TEST(SettingsFilePositions, ConvertBetweenPixelsAndTwipsWithoutLeavingTheRange) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int px;
        int32_t twips;
    } const toTwips[] = {
        {0, 0},
        {-1, -15},
        {143165576, 2147483640},
        {-143165576, -2147483640},
        // One pixel further needs more than 32 bits: the end of the range.
        {143165577, kMax},
        {-143165577, kMin},
        {std::numeric_limits<int>::max(), kMax},
        {std::numeric_limits<int>::min(), kMin},
    };
    for (const Case& c : toTwips) {
        EXPECT_EQ(platform::toTwips(c.px), c.twips) << c.px;
    }
    // Whatever a file holds comes back to a place on the same side, never
    // wrapped round to the other end.
    for (const int32_t twips : {kMin, kMin + 7, -8, -7, 7, 8, kMax - 7, kMax}) {
        const int px = platform::toPixels(twips);
        EXPECT_EQ(px, static_cast<int>(std::lround(twips / 15.0))) << twips;
        const int32_t back = platform::toTwips(px);
        // Rounding to the nearest pixel is off by 7 twips at the most: 8 twips come back as 15.
        // The difference is taken in 64 bits because two values at opposite ends would overflow
        // 32.
        EXPECT_LE(std::abs(static_cast<int64_t>(back) - twips), 7) << twips;
        EXPECT_EQ(back < 0, px < 0) << twips;
    }
}

// Only the last extension is replaced, so my.display.exe keeps its first dot and a dot in a folder
// name does not count. A program without an extension simply gets one.
TEST(SettingsFileName, IsTheProgramsFolderAndNameWithTheExtensionIn4) {
    struct Case {
        QString program;
        QString file;
    } const cases[] = {
        {QStringLiteral("/opt/bus/display.exe"), QStringLiteral("/opt/bus/display.in4")},
        {QStringLiteral("/opt/bus/417"), QStringLiteral("/opt/bus/417.in4")},
        {QStringLiteral("/display"), QStringLiteral("/display.in4")},
        {QStringLiteral("/opt/bus.v2/my.display.exe"),
         QStringLiteral("/opt/bus.v2/my.display.in4")},
    };
    for (const Case& c : cases) {
        Settings::setExecutablePath(c.program);
        EXPECT_EQ(Settings::settingsFilePath(), c.file);
    }
    // With the path cleared, the name comes from the running program's own folder again. Tests
    // that set a path clear it like this, because it is shared by the whole process.
    Settings::setExecutablePath(QString());
    EXPECT_EQ(Settings::settingsFilePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/tests417.in4"));
}

// --- save and load with the windows ---------------------------------------------

/// The loaded display with the settings file in a temporary folder.
class SettingsFileWindows : public LoadedDisplay {
protected:
    SettingsFileWindows() {
        // The control panel saves through the real procedure, as wired for
        // the program.
        Settings::setExecutablePath(dir.filePath(QStringLiteral("417")));
    }
    // The executable path and the settings buffer outlive the fixture. Both go back to their start
    // state here, while the temporary folder still exists, so the next test does not inherit a
    // path into a removed folder or values from this one.
    ~SettingsFileWindows() override {
        Settings::setExecutablePath(QString());
        Settings::buffer() = SettingsBuffer{};
    }

    QString path() const { return dir.filePath(QStringLiteral("417.in4")); }
    // A missing file and an empty one both give an empty array; tests that need to tell them apart
    // ask QFileInfo.
    QByteArray fileBytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    /// Records 1 to 6 as the options dialog holds them now.
    SettingsBuffer optionValues() {
        // Capturing writes into the shared buffer, which a load or save under test also uses. The
        // buffer is copied first and put back afterwards, so looking at the dialog leaves no
        // trace. Records the dialog does not hold come out as the buffer had them.
        const SettingsBuffer keep = Settings::buffer();
        opt.captureSettings();
        SettingsBuffer now = Settings::buffer();
        Settings::buffer() = keep;
        return now;
    }
    /// Which entry frame shows in front on the control panel.
    int frontEntryFrame() const {
        // The point lies where the two frames overlap. childAt gives the innermost widget there,
        // which may be a control inside a frame, hence the ancestor test; whatever does not belong
        // to frame 0 counts as frame 1.
        const QWidget* hit = panel->childAt(QPoint(60, 50));
        return hit == panel->entryFrames[0] || panel->entryFrames[0]->isAncestorOf(hit) ? 0 : 1;
    }
    FareCell& cell(int n) { return *form.fareCell[static_cast<size_t>(n)]; }
    void load() { Settings::LoadSettings(system.windows.settingsWindows()); }
    void save() { Settings::SaveSettings(system.windows.settingsWindows()); }

    /// What a start shows before the settings file is read: records 1 to 6
    /// of the options, the windows, the display.
    struct Start {
        SettingsBuffer options;
        QPoint formAt, panelAt;
        int speed = 0;
        platform::OleColor cellBack = 0, stripBack = 0;
    };
    Start start() {
        // The values are assigned by position, so their order here has to follow the members of
        // Start.
        return {optionValues(),      form.pos(),
                panel->pos(),        panel->scrollBars[0]->value(),
                cell(1).BackColor(), form.stopNameStrip->BackColor()};
    }
    void expectStart(const Start& s) {
        // Compares record by record, so a failure names the record, and leaves out the parts of
        // the buffer that do not come from the dialog.
        const SettingsBuffer now = optionValues();
        EXPECT_EQ(now.folderInfo, s.options.folderInfo);
        EXPECT_EQ(now.panelInfo, s.options.panelInfo);
        EXPECT_EQ(now.degitInfo, s.options.degitInfo);
        EXPECT_EQ(now.chimeiInfo, s.options.chimeiInfo);
        EXPECT_EQ(now.soundInfo, s.options.soundInfo);
        EXPECT_EQ(now.seiriPrevInfo, s.options.seiriPrevInfo);
        EXPECT_EQ(form.pos(), s.formAt);
        EXPECT_EQ(panel->pos(), s.panelAt);
        EXPECT_EQ(panel->scrollBars[0]->value(), s.speed);
        EXPECT_EQ(cell(1).BackColor(), s.cellBack);
        EXPECT_EQ(form.stopNameStrip->BackColor(), s.stripBack);
    }

    QTemporaryDir dir;
};

// The first start of a new installation: the absence of the file is not an error, and loading must
// not create one, since saving belongs to the exit.
TEST_F(SettingsFileWindows, WithoutAFileNothingChangesNothingIsShownAndNoFileIsMade) {
    const SettingsBuffer before = optionValues();
    const QPoint formAt = form.pos();
    const QPoint panelAt = panel->pos();
    const int speed = panel->scrollBars[0]->value();

    load();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(optionValues(), before);
    EXPECT_EQ(optctl::listIndex(opt.nameFontMode), -1);
    EXPECT_EQ(form.pos(), formAt);
    EXPECT_EQ(panel->pos(), panelAt);
    EXPECT_EQ(panel->scrollBars[0]->value(), speed);
    EXPECT_EQ(cell(1).BackColor(), FareCell::kDefaultBackColor);
}

// Takes values the whole way: set in the controls, saved by closing the panel, overwritten with
// defaults, loaded, compared, and saved once more. Each side is read from the controls and the
// display, so a value lost in the capture, the file or the restore shows up.
TEST_F(SettingsFileWindows, WhatTheExitSavesTheNextStartRestores) {
    // Options of every kind, with values a plain round trip could lose.
    opt.folderBoxes[0]->setText(QStringLiteral("/srv/運賃データ"));
    optctl::setCheckValue(opt.autoTicketNumbers, 0);
    optctl::setCheckValue(opt.infoDigitChecks[0], 2);
    opt.ticketNumberColours[2]->setBackColor(0x00ABCDEF);
    opt.digitColours[0]->setBackColor(0x00102030);
    opt.stripColours[0]->setBackColor(0x00405060);
    opt.stripColours[1]->setBackColor(0x00708090);
    optctl::setListIndex(opt.ticketNumberMode, 7);
    optctl::setListIndex(opt.infoDigitLists[4], 149);
    optctl::setListIndex(opt.tsugiwaMode, 2);
    optctl::setListIndex(opt.tsugiwaFontMode, 3); // Combo3 stays on nothing selected
    optctl::setCheckValue(opt.tsugiwaBold, 1);
    optctl::setOptionValue(opt.panelChoices[1], true);
    optctl::setOptionValue(opt.soundChoice[3], true);
    opt.soundBoxes[10]->setText(QStringLiteral("３番.wav"));
    opt.fixedDateLabel->setText(QStringLiteral("2031/12/24"));
    Settings::buffer().customColors[3] = 0x00FF8000;
    // Control panel, windows and cell formats.
    panel->scrollBars[0]->setValue(1234);
    panel->scrollBars[1]->setValue(2500);
    panel->lateNightCheck->setCheckState(Qt::Checked);
    panel->previewButton->click();
    // The preview is off in these options: ">>" says where to switch it on.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, ControlPanel::previewOffText());
    boxes.shown.clear();
    // Sending frame 1 back leaves frame 0 in front, which is what frontEntryFrame has to report
    // after the load.
    panel->sendEntryFrameBack(1);
    form.move(37, 41);
    panel->move(400, 300);
    for (int n = 1; n <= 30; ++n) {
        // The remainders make neighbouring cells differ, and the fill flag is set for cell 30
        // alone, so a shift by one entry or a lost last entry does not go unnoticed.
        cell(n).setShift(n % 3);
        cell(n).setZeroMode(n % 2);
        cell(n).setFillZero(n == 30 ? 1 : 0);
    }
    // Taken before the panel closes, as the value the load has to bring back.
    const SettingsBuffer saved = optionValues();

    // The exit asks before it ends, and this is the answer to that question. The save happens
    // inside close, so the file can be read once it returns.
    boxes.answers = {platform::vbYes};
    bool ended = false;
    panel->onShutdown = [&] { ended = true; };
    panel->close();
    ASSERT_TRUE(ended);
    ASSERT_EQ(boxes.shown.size(), 1u); // the confirmation only
    const QByteArray bytes = fileBytes();
    // The size is the empty file plus the three texts in Shift-JIS bytes: 15 + 8 + 10 make 461
    // with the 428. A further text in the file would mean that a field was filled that the test
    // left empty.
    const qsizetype texts = LenB_ASCII(QStringLiteral("/srv/運賃データ")) +
                            LenB_ASCII(QStringLiteral("３番.wav")) +
                            LenB_ASCII(QStringLiteral("2031/12/24"));
    EXPECT_EQ(bytes.size(), SettingsFile::kEmptyTextsSize + texts);

    // A fresh start: defaults everywhere, windows at their start places.
    resetOptions(opt);
    panel->scrollBars[0]->setValue(1);
    panel->scrollBars[1]->setValue(0);
    panel->lateNightCheck->setCheckState(Qt::Unchecked);
    // The button toggles, so this second click switches it off again and the load has to switch it
    // on.
    panel->previewButton->click();
    panel->sendEntryFrameBack(0);
    form.move(0, 0);
    panel->move(10, 10);
    for (int n = 1; n <= 30; ++n) {
        cell(n).setShift(0);
        cell(n).setZeroMode(0);
        cell(n).setFillZero(0);
    }
    // Makes sure that the reset really changed something; otherwise the comparisons below would
    // hold even if the load did nothing.
    ASSERT_NE(optionValues(), saved);

    load();

    // The list was not cleared, so the one box in it is still the exit question and the load has
    // added none.
    EXPECT_TRUE(boxes.shown.size() == 1u) << boxes.shown.back().prompt.toStdString();
    const SettingsBuffer restored = optionValues();
    EXPECT_EQ(restored.folderInfo, saved.folderInfo);
    EXPECT_EQ(restored.panelInfo, saved.panelInfo);
    EXPECT_EQ(restored.degitInfo, saved.degitInfo);
    EXPECT_EQ(restored.chimeiInfo, saved.chimeiInfo);
    EXPECT_EQ(restored.soundInfo, saved.soundInfo);
    EXPECT_EQ(restored.seiriPrevInfo, saved.seiriPrevInfo);
    EXPECT_EQ(optctl::listIndex(opt.nameFontMode), -1);
    EXPECT_EQ(optctl::checkValue(opt.infoDigitChecks[0]), 2);
    EXPECT_TRUE(opt.soundChoice[3]->isChecked());
    EXPECT_FALSE(opt.soundChoice[2]->isChecked());
    EXPECT_EQ(Settings::buffer().customColors[3], 0x00FF8000u);
    EXPECT_EQ(panel->scrollBars[0]->value(), 1234);
    EXPECT_EQ(panel->scrollBars[1]->value(), 2500);
    EXPECT_EQ(panel->scrollValues[0]->text(), QStringLiteral("1234")); // its Change ran
    // The control's value alone would not prove enough: the strip has to have received the speed
    // and the wait as well.
    EXPECT_EQ(form.stopNameStrip->Speed(), 1234);
    EXPECT_EQ(form.stopNameStrip->ScrollStartWait(), 2500);
    EXPECT_EQ(panel->lateNightCheck->checkState(), Qt::Checked);
    EXPECT_TRUE(panel->previewButton->isChecked());
    EXPECT_EQ(panel->BackEntryFrame, 1);
    EXPECT_EQ(frontEntryFrame(), 0);
    EXPECT_EQ(form.pos(), QPoint(37, 41));
    EXPECT_EQ(panel->pos(), QPoint(400, 300));
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(cell(n).Shift(), n % 3) << n;
        EXPECT_EQ(cell(n).ZeroMode(), n % 2) << n;
        EXPECT_EQ(cell(n).FillZero(), n == 30 ? 1 : 0) << n;
    }
    // The display follows: cell and strip colours, labels hidden by Check1.
    EXPECT_EQ(cell(12).BackColor(), 0x00102030u);
    EXPECT_EQ(form.clockCells[1]->BackColor(), 0x00102030u);
    EXPECT_EQ(form.stopNameStrip->BackColor(), 0x00405060u);
    EXPECT_EQ(form.stopNameStrip->ForeColor(), 0x00708090u);
    EXPECT_EQ(form.stopNameStrip->TsugiwaMode(), 2);
    EXPECT_TRUE(form.stopNameStrip->TsugiwaBold());
    EXPECT_FALSE(label(5)->isVisible());
    // Saved again unchanged, the file is the same to the byte.
    save();
    // Loading and saving must not drift, for instance by rounding positions or filling in
    // defaults, or the file would change with each start.
    EXPECT_EQ(fileBytes().toHex().toStdString(), bytes.toHex().toStdString());
}

// Old bytes left behind the new content would make the next load refuse the file, since decode
// accepts nothing after the last entry.
TEST_F(SettingsFileWindows, AShorterSaveLeavesNothingOfALongerOldFile) {
    writeBytes(QByteArray(5000, '\x7F'));
    save();
    EXPECT_TRUE(boxes.shown.empty());
    const QByteArray bytes = fileBytes();
    // The save leaves in the shared buffer what it wrote, so encoding the buffer again gives the
    // same bytes.
    EXPECT_EQ(bytes, SettingsFile::encode(Settings::buffer()));
    // Defaults plus the fixed date of today: the one non-empty text.
    EXPECT_EQ(bytes.size(), SettingsFile::kEmptyTextsSize + LenB_ASCII(opt.fixedDateLabel->text()));
}

// An empty file counts as having no settings, unlike one that is cut short: no box is shown and
// the file is not moved aside.
TEST_F(SettingsFileWindows, AnEmptyFileIsAStartWithoutSettings) {
    writeBytes(QByteArray());
    const Start before = start();

    load();

    EXPECT_TRUE(boxes.shown.empty());
    expectStart(before);
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".bad")));
}

TEST_F(SettingsFileWindows, ABrokenFileChangesNothingIsNamedInTheBoxAndMovedAsideForAGoodOne) {
    SettingsBuffer good;
    good.folderInfo.fareFolder = QStringLiteral("/srv/運賃");
    good.ctrlDataInfo.scrollSpeed = 1500;
    good.degitInfo.backColour = 0x00123456;
    good.formInfo = {300, 450};
    const QByteArray goodBytes = SettingsFile::encode(good);
    QByteArray badCheck = goodBytes;
    // Check1 is at offset 4 when the texts are empty. The fare folder stands before it and pushes
    // it back by its 9 bytes, to 13. The value 3 is none of the three check states.
    poke16(badCheck, 4 + LenB_ASCII(good.folderInfo.fareFolder), 3); // Check1
    QByteArray noise(3000, '\0');
    // The fixed seed gives the same noise in each run, so the error number expected for it stays
    // the same too.
    QRandomGenerator random(417);
    for (char& b : noise) {
        b = static_cast<char>(random.bounded(256));
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        int number;
    } const cases[] = {
        {"random bytes", noise, SettingsFile::kErrCutShort},
        {"cut short", goodBytes.left(goodBytes.size() - 40), SettingsFile::kErrCutShort},
        {"a check of 3", badCheck, SettingsFile::kErrBadFormat},
        {"bytes after the end", goodBytes + "tail", SettingsFile::kErrBadFormat},
        {"longer than any settings file", QByteArray(SettingsFile::kMaxFileSize + 1, '\0'),
         SettingsFile::kErrBadFormat},
    };
    // Taken once for the whole loop, because no case may change what the windows show, and a
    // leftover from one case has to fail the next.
    const Start before = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        writeBytes(c.bytes);

        load();

        ASSERT_EQ(boxes.shown.size(), 1u);
        const QString prompt = boxes.shown[0].prompt;
        // The box begins with the ordinary message for the error number; the path, the notice
        // about the defaults and the new name of the file follow it.
        EXPECT_TRUE(prompt.startsWith(
            Settings::errorMessage(c.number, platform::RunError(c.number).description())))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("\r\n設定ファイル：") + path()));
        EXPECT_TRUE(prompt.contains(QStringLiteral("既定の設定を使用します。")));
        EXPECT_TRUE(prompt.contains(path() + QStringLiteral(".bad")));
        EXPECT_EQ(boxes.shown[0].style, platform::vbOKOnly);
        expectStart(before);
        // Moved aside whole; the exit then writes a good file in its place.
        EXPECT_FALSE(QFileInfo::exists(path()));
        QFile aside(path() + QStringLiteral(".bad"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE, so a failure does not print thousands of bytes.
        EXPECT_TRUE(aside.readAll() == c.bytes);
        // The file moved aside is removed, and further down the new one as well, so the next case
        // begins without either.
        aside.remove();
        save();
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(refusal(fileBytes()), 0);
        // The speed written is the 1 of the start and not the 1500 of the refused file, so nothing
        // of that file has reached the panel.
        EXPECT_EQ(SettingsFile::decode(fileBytes()).ctrlDataInfo.scrollSpeed, 1);
        QFile::remove(path());
    }
}

// A folder of that name is an access error and not broken content. There is nothing to replace by
// a good file, so it is not renamed and the box does not mention a .bad file.
TEST_F(SettingsFileWindows, AFolderInPlaceOfTheFileIsNamedInTheBoxAndLeftAlone) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("417.in4")));
    const Start before = start();

    load();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].prompt.startsWith(QStringLiteral("エラー Code:75\r\n")));
    EXPECT_TRUE(boxes.shown[0].prompt.contains(path()));
    EXPECT_FALSE(boxes.shown[0].prompt.contains(QStringLiteral(".bad")));
    expectStart(before);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// These buffers encode and decode without complaint; the refusal comes from the control or
// procedure that gets the value, and the box shows its number. 40000 fits the 32 bits the file
// gives the interval but not a signed 16-bit number.
TEST_F(SettingsFileWindows, RestoreProceduresRefuseWhatTheirControlsCannotHold) {
    struct Case {
        const char* what;
        std::function<void(SettingsBuffer&)> edit;
        int number;
    } const cases[] = {
        {"speed beyond the bar", [](auto& b) { b.ctrlDataInfo.scrollSpeed = 2001; }, 380},
        {"interval beyond 16 bits", [](auto& b) { b.ctrlDataInfo.scrollInterval = 40000; }, 6},
        {"no such entry frame", [](auto& b) { b.ctrlDataInfo.backEntryFrame = 2; }, 340},
        {"list index beyond the list", [](auto& b) { b.panelInfo.seiriNumMode = 12; }, 380},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        SettingsBuffer b;
        // With this speed and no font mode selected the buffer loads without a box, as the test
        // after this one shows, so the refusal belongs to the edit.
        b.ctrlDataInfo.scrollSpeed = 1;
        b.chimeiInfo.fontMode = -1;
        c.edit(b);
        writeBytes(SettingsFile::encode(b));
        load();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_TRUE(boxes.shown[0].prompt.startsWith(
            QStringLiteral("エラー Code:%1\r\n内容:").arg(c.number)))
            << c.what << ": " << boxes.shown[0].prompt.toStdString();
    }
}

// A file whose back entry frame is neither frame raises 340 at its load, as
// ever, and that frame stays where it was; the next save writes the frame
// that is really behind, so the start after it is clean.
TEST_F(SettingsFileWindows, ABadBackEntryFrameIsMendedByTheNextSave) {
    // Tried with either frame behind, so a fallback to one fixed frame would fail in one of the
    // two rounds.
    for (const int16_t behind : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(behind);
        SettingsBuffer b;
        b.ctrlDataInfo.scrollSpeed = 1;
        b.chimeiInfo.fontMode = -1;
        b.ctrlDataInfo.backEntryFrame = behind;
        writeBytes(SettingsFile::encode(b));
        boxes.shown.clear();
        load();
        ASSERT_TRUE(boxes.shown.empty());
        ASSERT_EQ(frontEntryFrame(), 1 - behind);

        // There are frames 0 and 1, so 2 names neither. Decode lets it through and the panel
        // refuses it.
        b.ctrlDataInfo.backEntryFrame = 2;
        writeBytes(SettingsFile::encode(b));
        load();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].prompt.startsWith(QStringLiteral("エラー Code:340\r\n内容:")));
        EXPECT_EQ(frontEntryFrame(), 1 - behind);

        // The save asks the panel which frame is behind and does not hand on the value from the
        // file; this is what replaces the 2.
        save();
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(SettingsFile::decode(fileBytes()).ctrlDataInfo.backEntryFrame, behind);
        // Loading the saved file adds no box: the count stays at the one from the bad file.
        load();
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(frontEntryFrame(), 1 - behind);
    }
}

// Shows how far a load gets when the dialog refuses a value. Colours and the mode of "次は" are
// applied to the display straight from the file, before the dialog takes its values, while what
// depends on the accepted options stays as it was.
TEST_F(SettingsFileWindows, AnOptionItsControlRefusesLeavesOnlyTheFilesColoursOnTheDisplay) {
    SettingsBuffer b;
    b.ctrlDataInfo.scrollSpeed = 1;
    b.panelInfo.autoSeiriNum = 0;
    b.degitInfo.backColour = 0x00102030;
    b.chimeiInfo.backColour = 0x00405060;
    b.chimeiInfo.tsugiwaMode = 2;
    b.chimeiInfo.tsugiwaBold = 2;
    b.chimeiInfo.bold = 1;
    b.chimeiInfo.fontMode = 9; // beyond Combo3's five items
    writeBytes(SettingsFile::encode(b));
    // Read before the load, since the strip has to keep exactly this mode.
    const int fontMode = form.stopNameStrip->FontMode();

    load();

    ASSERT_EQ(boxes.shown.size(), 1u);
    // The first pass took the cells' and the strip's colours and "次は" from the
    // file; a grayed check is not bold there either.
    EXPECT_EQ(cell(7).BackColor(), 0x00102030u);
    EXPECT_EQ(form.clockCells[0]->BackColor(), 0x00102030u);
    EXPECT_EQ(form.stopNameStrip->BackColor(), 0x00405060u);
    EXPECT_EQ(form.stopNameStrip->TsugiwaMode(), 2);
    EXPECT_FALSE(form.stopNameStrip->TsugiwaBold());
    // The rest waits for the values the dialog accepts, which it never got to.
    EXPECT_EQ(form.stopNameStrip->FontMode(), fontMode);
    EXPECT_FALSE(form.stopNameStrip->FontBold());
    // The file switches Check1 off, which hides labels when a load goes through. Here the load
    // stops earlier, so the label stays.
    EXPECT_TRUE(label(3)->isVisible());
}

// A run started beside another on the same settings file keeps none: the
// exit's save and a change of the display mode leave both files as they
// were, and say nothing.
TEST_F(SettingsFileWindows, ARunThatKeepsNoSettingsWritesNeitherFile) {
    const QByteArray old = SettingsFile::encode(SettingsBuffer{});
    writeBytes(old);
    const std::vector<Settings::ExtraOption> table = {
        {"Names/Bold", Settings::field<&Settings::ChimeiInfo::bold>()}};
    Settings::SettingsWindows windows = system.windows.settingsWindows();
    windows.extraOptions = table;
    const QString ini = Settings::extraSettingsPath();
    // A value the file does not hold yet, so a save that did go through would change the bytes.
    optctl::setCheckValue(opt.nameBold, 1);

    // The switch is shared by the whole process, so it goes back on before the results are
    // checked.
    Settings::setKeepsSettings(false);
    Settings::SaveSettings(windows);
    const bool modeKept = DisplaySettings::write(ini, {2, true});
    Settings::setKeepsSettings(true);

    // Writing the display mode reports success although nothing was written: keeping no settings
    // is a choice and not a failure to tell the operator about.
    EXPECT_TRUE(modeKept);
    EXPECT_EQ(fileBytes(), old);
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(boxes.shown.empty());
    // The same save in a run that keeps its settings writes both.
    Settings::SaveSettings(windows);
    EXPECT_NE(fileBytes(), old);
    EXPECT_TRUE(QFile::exists(ini));
}

TEST_F(SettingsFileWindows, ExtraOptionsGoBesideTheFileAndComeBackWithIt) {
    const std::vector<Settings::ExtraOption> table = {
        {"Names/Bold", Settings::field<&Settings::ChimeiInfo::bold>()}};
    Settings::SettingsWindows windows = system.windows.settingsWindows();
    windows.extraOptions = table;
    const QString ini = dir.filePath(QStringLiteral("417.ini"));
    EXPECT_EQ(Settings::extraSettingsPath(), ini);

    optctl::setCheckValue(opt.nameBold, 1);
    Settings::SaveSettings(windows);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("Names/Bold").toInt(), 1);
    {
        QSettings edit(ini, QSettings::IniFormat);
        edit.setValue("Names/Bold", 2);
    }
    // The three places now differ: the dialog has 0, the settings file 1 and the extra settings 2.
    // The value after the load therefore tells where it came from.
    optctl::setCheckValue(opt.nameBold, 0);

    Settings::LoadSettings(windows);
    EXPECT_TRUE(boxes.shown.empty());
    // The extra settings have the last word over the settings file.
    EXPECT_EQ(optctl::checkValue(opt.nameBold), 2);
    // 2 is the grayed state, which does not count as bold on the strip.
    EXPECT_FALSE(form.stopNameStrip->FontBold());
    // Without extra options the same save leaves the extra settings alone.
    save();
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("Names/Bold").toInt(), 2);
}

TEST_F(SettingsFileWindows, AFailedSaveShowsTheBoxKeepsTheOldFileAndTheExitGoesOn) {
    // These bytes need not be a valid settings file, because the test never loads them; it
    // compares them after each failed save.
    const QByteArray old = QByteArray("old settings") + QByteArray(600, '\x01');
    writeBytes(old);
    opt.folderBoxes[1]->setText(QStringLiteral("/new"));

    struct Way {
        const char* what;
        int number;
        // Block makes the folder or the disk refuse the save, and unblock has to undo exactly
        // that, or the later ways and the removal of the folder would suffer from it.
        std::function<void()> block, unblock;
    };
    struct rlimit saved {};
    // The limit holds for the whole process, so the original is kept to be put back after each
    // way.
    getrlimit(RLIMIT_FSIZE, &saved);
    std::vector<Way> ways = {
        // A folder without write permission (root may write anywhere).
        {"read-only folder", platform::err::kPermissionDenied,
         [&] { QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner); },
         [&] {
             QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
         }},
    };
    // The disk takes nothing, or fills part way through the content. The
    // save itself keeps the signal of the limit from ending the program.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{200}}) {
        ways.push_back({limit == 0 ? "disk full" : "disk full part way", platform::err::kDiskFull,
                        [&saved, limit] {
                            // Starts from a copy of the saved limits and lowers the soft one
                            // alone. An ordinary user could not raise a lowered hard limit again.
                            struct rlimit small = saved;
                            small.rlim_cur = limit;
                            setrlimit(RLIMIT_FSIZE, &small);
                        },
                        [&saved] { setrlimit(RLIMIT_FSIZE, &saved); }});
    }
    // The first way goes through the exit, which ends once; the others save
    // as the exit does.
    bool exited = false;
    for (const Way& way : ways) {
        // Root ignores the folder's permissions, so the save would succeed. The way is skipped,
        // and the next one then goes through the exit instead.
        if (way.number == platform::err::kPermissionDenied && geteuid() == 0) {
            continue;
        }
        boxes.shown.clear();
        boxes.answers = {platform::vbYes};
        bool ended = false;
        panel->onShutdown = [&] { ended = true; };
        way.block();
        // Whichever way runs first closes the panel, and the expectation on ended below shows that
        // the failed save did not hold up the exit.
        if (!exited) {
            panel->close();
        } else {
            save();
        }
        // The block is lifted before the checks, so that they read the folder under normal
        // conditions.
        way.unblock();
        // The first way has two boxes, the exit question at index 0 and the error at index 1. The
        // later ones have the error alone, at index 0.
        const size_t box = exited ? 0 : 1; // after the exit question
        EXPECT_EQ(ended, !exited) << way.what;
        exited = true;
        ASSERT_EQ(boxes.shown.size(), box + 1) << way.what;
        EXPECT_EQ(
            boxes.shown[box].prompt,
            Settings::errorMessage(way.number, Settings::SettingsError(way.number).description()))
            << way.what;
        EXPECT_EQ(boxes.shown[box].style, platform::vbOKOnly);
        EXPECT_EQ(boxes.shown[box].title, platform::kAppTitle);
        EXPECT_EQ(fileBytes(), old) << way.what;
        // The old file has to be the only one in the folder, hidden files included, so a failed
        // save may not leave its partly written content behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << way.what;
    }
}

} // namespace

namespace {

// Places from a larger screen (or a hand-edited file) that lie off every
// screen bring both windows fully onto the nearest one; the file keeps what
// the operator had until they move a window.
TEST_F(SettingsFileWindows, WindowsRestoredOffEveryScreenComeOntoOneAndTheFileKeepsTheirPlaces) {
    SettingsBuffer b;
    b.ctrlDataInfo.scrollSpeed = 1;
    // 30000 pixels are 450000 twips, far to the right of the screens in use, while the main window
    // gets the smallest value the field can hold.
    b.ctrlDataInfo.left = 30000 * platform::kTwipsPerPixel;
    b.ctrlDataInfo.top = 20000 * platform::kTwipsPerPixel;
    b.formInfo.left = std::numeric_limits<int32_t>::min();
    b.formInfo.top = -300 * platform::kTwipsPerPixel;
    writeBytes(SettingsFile::encode(b));
    load();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().prompt.toStdString();
    const QRect screen = form.screen()->availableGeometry();
    // The frame geometry includes the title bar and borders, so the whole window has to be on the
    // screen and not just its content.
    EXPECT_TRUE(screen.contains(form.frameGeometry())) << form.x() << "," << form.y();
    EXPECT_TRUE(screen.contains(panel->frameGeometry())) << panel->x() << "," << panel->y();

    save();
    SettingsBuffer saved = SettingsFile::decode(fileBytes());
    // The windows now stand elsewhere, yet the save writes the numbers from the file exactly,
    // without a round trip through pixels.
    EXPECT_EQ(saved.ctrlDataInfo.left, b.ctrlDataInfo.left);
    EXPECT_EQ(saved.ctrlDataInfo.top, b.ctrlDataInfo.top);
    EXPECT_EQ(saved.formInfo, b.formInfo);

    // Moving the panel gives up its stored place alone; the main window was not touched, so its
    // numbers have to stay in the file.
    panel->move(panel->pos() + QPoint(-10, -10));
    save();
    saved = SettingsFile::decode(fileBytes());
    EXPECT_EQ(saved.ctrlDataInfo.left, platform::toTwips(panel->x()));
    EXPECT_EQ(saved.ctrlDataInfo.top, platform::toTwips(panel->y()));
    EXPECT_EQ(saved.formInfo, b.formInfo);
}

} // namespace

namespace {

// Installed where its user may not write, the program keeps its settings in
// the user's configuration folder; where it may, beside itself.
TEST(SettingsFileName, AnUnwritableProgramFolderSavesToTheConfigurationFolder) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin/417"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    Settings::setExecutablePath(program);
    // The folder still allows writing at this point, so the file belongs beside the program. The
    // permissions change after this, and the same call has to give another answer.
    EXPECT_EQ(Settings::settingsFilePath(), dir.filePath(QStringLiteral("bin/417.in4")));
    const QString config = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                               .filePath(QStringLiteral("417.in4"));
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("bin"))).constData(), 0555);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    // Root may write anywhere: the check runs as a user who is not.
    const int code = runInChild([&] {
        // The group goes first: once the user is no longer root, changing the group is not
        // permitted. The exit codes differ, so a failed change of user (10) is not mistaken for a
        // wrong path (11).
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return 10;
        }
        return Settings::settingsFilePath() == config ? 0 : 11;
    });
    // The path is cleared and the folder made writable again before the result is checked, so that
    // the temporary folder can be removed.
    Settings::setExecutablePath(QString());
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("bin"))).constData(), 0755);
    EXPECT_EQ(code, 0);
}

} // namespace
