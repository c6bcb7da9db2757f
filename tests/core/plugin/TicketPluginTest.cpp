/*
 * Takes ticket plug-ins from bytes to pixels: text goes through parse, the result through expand,
 * barPattern and draw, and at the end the library object does the same from a file path. Most
 * parse cases change one thing in a minimal valid plug-in, so a refusal can be put down to that
 * change. Refusals are also read back as findings with line, field and message. Drawing is judged
 * by counting dark pixels in a QImage, which needs no reference pictures.
 */
#include "core/plugin/TicketPlugin.h"
#include "core/text/Cp932.h"
#include "ui/companion/Companion.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

namespace {

using TicketPlugin::Info;

// The macro is a string literal joined to the folder name at compile time. A missing sample fails
// the test through EXPECT, as ASSERT cannot be used in a function that returns a value, and the
// caller then gets no bytes.
QByteArray sampleBytes(const char* name) {
    QFile f(QStringLiteral(FARE417_SAMPLES "/plugins/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

const QByteArray kMinimal = "[417 Ticket Plugin]\nVersion=1\n[Info]\nWidth=100\nHeight=40\n";

TEST(TicketPluginParse, SamplesGiveTheirRecordNotesAndCompanies) {
    const auto plain = TicketPlugin::parse(sampleBytes("numbered.4SP"));
    // ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->info.at(Info::kWidth), 220);
    EXPECT_EQ(plain->info.at(Info::kHeight), 93);
    EXPECT_EQ(plain->info.at(Info::kStopName), 1);
    EXPECT_EQ(plain->info.at(Info::kBarCode), 0);
    EXPECT_EQ(plain->info.at(Info::kCompanies), 0);
    EXPECT_EQ(plain->info.at(Info::kFormat), 1);

    const auto coded = TicketPlugin::parse(sampleBytes("midoridai-barcode.4SP"));
    ASSERT_TRUE(coded);
    // Pairs of a field's offset in the record and the value expected there, so that one loop can
    // check them and name the offset that differs.
    const std::pair<int, int32_t> expected[] = {
        {Info::kWidth, 230},       {Info::kHeight, 110},     {Info::kDate, 1},
        {Info::kTime, 1},          {Info::kRoute, 1},        {Info::kStopName, 1},
        {Info::kBarCode, 1},       {Info::kBarCodeCount, 1}, {Info::kRouteMax, 999},
        {Info::kBarCodeMethod, 1}, {Info::kStopFirst, 1},    {Info::kStopLast, 99},
        {Info::kCompanies, 3},
    };
    for (const auto& [offset, value] : expected) {
        EXPECT_EQ(coded->info.at(offset), value) << "offset " << offset;
    }
    // The three names here are the 3 that kCompanies holds in the record.
    EXPECT_EQ(coded->companies, QStringList({QStringLiteral("みどり台交通"),
                                             QStringLiteral("みどり台交通　山の上営業所"),
                                             QStringLiteral("みどり台観光バス")}));
    EXPECT_TRUE(
        coded->notes.startsWith(QStringLiteral("みどり台交通（架空の事業者）の整理券です。\r\n")));
    // Line breaks inside the notes are kept as CR LF, while those at the end are dropped.
    EXPECT_FALSE(coded->notes.endsWith(QStringLiteral("\r\n")));

    // The record as the library hands it over: 56 little-endian bytes.
    const QByteArray bytes = coded->info.bytes();
    ASSERT_EQ(bytes.size(), 56);
    // 999 is 0x03E7, so byte 36 holds 0xE7 and byte 37 holds 0x03. The cast matters where char is
    // signed: 0xE7 would otherwise compare as -25.
    EXPECT_EQ(static_cast<uint8_t>(bytes[36]), 999 & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[37]), 999 >> 8);
    EXPECT_EQ(static_cast<uint8_t>(bytes[52]), 3);
}

TEST(TicketPluginParse, AnythingButAWholeValidPluginIsRefused) {
    const QByteArray good = sampleBytes("midoridai-barcode.4SP");
    const struct {
        const char* what;
        // Cases that use replace work on a copy, since replace changes the array it is called on.
        // 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32 bits. The NUL case gives its
        // length of 7, as the literal would otherwise end before the zero byte.
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"plain text", "hello\nWidth=100\n"},
        {"a fare file's bytes", QByteArray("\x0a\x00\x01\x00", 4)},
        {"header alone", "[417 Ticket Plugin]\n"},
        {"no version", "[417 Ticket Plugin]\n[Info]\nWidth=10\nHeight=10\n"},
        {"newer version", QByteArray(kMinimal).replace("Version=1", "Version=2")},
        {"no height", "[417 Ticket Plugin]\nVersion=1\n[Info]\nWidth=100\n"},
        {"zero width", QByteArray(kMinimal).replace("Width=100", "Width=0")},
        {"huge width", QByteArray(kMinimal).replace("Width=100", "Width=99999999999999999999")},
        {"too wide", QByteArray(kMinimal).replace("Width=100", "Width=1025")},
        {"negative route range", kMinimal + "RouteMax=-5\n"},
        {"huge route range", kMinimal + "RouteMax=4294967297\n"},
        {"flag not 0 or 1", kMinimal + "Date=2\n"},
        {"number with junk", QByteArray(kMinimal).replace("Width=100", "Width=100px")},
        {"text item short of fields", kMinimal + "[Draw]\nText=1,2,12\n"},
        {"text item bad align", kMinimal + "[Draw]\nText=1,2,12,middle,gothic,0,x\n"},
        {"text item bad font", kMinimal + "[Draw]\nText=1,2,12,left,comic,0,x\n"},
        {"text item huge size", kMinimal + "[Draw]\nText=1,2,99999,left,gothic,0,x\n"},
        {"line far outside", kMinimal + "[Draw]\nLine=0,0,2147483647,0,1\n"},
        {"rect bad fill word", kMinimal + "[Draw]\nRect=0,0,10,10,1,solid\n"},
        {"line without '='", kMinimal + "this is no key\n"},
        {"NUL byte", kMinimal + QByteArray("Date=1\0", 7)},
        {"truncated in the info", good.left(good.indexOf("Height"))},
        {"truncated mid-key", good.left(good.indexOf("Width") + 3)},
        {"too large", kMinimal + "[Notes]\n" + QByteArray(TicketPlugin::kMaxFileBytes, 'x')},
        {"too many companies", kMinimal + "[Companies]\n" + QByteArray("A\n").repeated(65)},
        {"too many items", kMinimal + "[Draw]\n" + QByteArray("Line=0,0,1,1,1\n").repeated(257)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(TicketPlugin::parse(c.bytes)) << c.what;
    }
    // The unchanged base must be accepted; if it were not, the cases built on it would be refused
    // whatever they changed.
    EXPECT_TRUE(TicketPlugin::parse(kMinimal));
    // Cut inside the drawing items, the file is still whole up to there.
    EXPECT_TRUE(TicketPlugin::parse(good.left(good.indexOf("BarCode=6"))));
}

// A line that starts with "[" is a section line wherever it stands; one
// left open is a damaged file, not a company name or a note.
TEST(TicketPluginParse, ABrokenSectionLineRefusesThePlugin) {
    // A valid item placed after the broken line. Were that line taken for a company or a note,
    // this one would be swallowed with it and the drawing lost without a word.
    const QByteArray draw = "Rect=0,0,230,110,1\n";
    const struct {
        const char* what;
        QByteArray bytes;
        int line;
    } cases[] = {
        {"after the companies", kMinimal + "[Companies]\nA\n[Draw\n" + draw, 8},
        {"after the notes", kMinimal + "[Notes]\nnote\n  [Draw \n" + draw, 8},
        {"in the info", QByteArray(kMinimal).replace("[Info]", "[Info"), 3},
        {"empty brackets", kMinimal + "[]\n", 6},
        {"text after the bracket", kMinimal + "[Draw] Rect=0,0,1,1,1\n", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since the count below must cover this parse alone.
        platform::Findings findings;
        EXPECT_FALSE(TicketPlugin::parse(c.bytes, &findings));
        // Parsing ends at the first fault. In the third case Width and Height never reach an
        // [Info] section, yet no second finding complains that they are missing.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].line, c.line);
        EXPECT_TRUE(findings[0].message.contains(QStringLiteral("is no section line")))
            << findings[0].message.toStdString();
    }
    // The counterpart: a bracket in the middle of a note opens no section, even with a space at
    // the start of the line. A and the rectangle must still land in their own sections.
    const auto fine =
        TicketPlugin::parse(kMinimal + "[Notes]\n 注意 [1]\n[Companies]\nA\n[Draw]\n" + draw);
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->companies, QStringList{QStringLiteral("A")});
    EXPECT_EQ(fine->items.size(), 1u);
}

// What the author is told: the line, the key or field, and what is wrong.
TEST(TicketPluginParse, AFaultNamesItsLineAndField) {
    const struct {
        QByteArray bytes;
        int line;
        const char* field;
        // Only the start of the message, so its end may be reworded without touching the table.
        const char* text;
    } cases[] = {
        {"hello\n", 1, "", "the first line must be \"[417 Ticket Plugin]\""},
        {QByteArray(kMinimal).replace("Version=1", "Version=2"), 2, "Version",
         "\"2\" is no format version"},
        {QByteArray(kMinimal).replace("Width=100", "Width=100px"), 4, "Width",
         "\"100px\" is no whole number from 1 to 1024"},
        {kMinimal + "[Draw]\nText=1,2,999,left,gothic,0,x\n", 7, "Text size",
         "\"999\" is no whole number from 1 to 256"},
        {kMinimal + "[Draw]\nText=1,2,12,middle,gothic,0,x\n", 7, "Text align",
         "\"middle\" is none of left, center, right"},
        {kMinimal + "[Draw]\nText=1,2,12\n", 7, "Text", "Text takes 7 fields (x,y,size,align,"},
        {kMinimal + "[Draw]\nRect=0,0,10,10,1,solid\n", 7, "Rect fill", "\"solid\" is not"},
        {kMinimal + "[Draw]\nLine=0,0,1,1\n", 7, "Line", "Line takes 5 fields"},
        {kMinimal + "[Draw]\nBarCode=0,0,0,10,{ticket}\n", 7, "BarCode w",
         "\"0\" is no whole number from 1 to 4096"},
        {kMinimal + "oops\n", 6, "", "the line is neither a section, a comment nor Key=Value"},
        {"[417 Ticket Plugin]\nVersion=1\n[Info]\nWidth=100\n", 0, "Height",
         "[Info] lacks the ticket's Height"},
        {kMinimal + "[Companies]\n" + QByteArray("A\n").repeated(65), 71, "",
         "more than 64 company names"},
    };
    for (const auto& c : cases) {
        // Cut to 120 bytes to keep the trace short for the long case of repeated names.
        SCOPED_TRACE(c.bytes.toStdString().substr(0, 120));
        platform::Findings findings;
        EXPECT_FALSE(TicketPlugin::parse(c.bytes, &findings));
        ASSERT_EQ(findings.size(), 1u);
        const platform::Finding& fault = findings[0];
        EXPECT_EQ(fault.severity, platform::Severity::Error);
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(fault.field, QString::fromUtf8(c.field));
        // parse sees bytes and knows no path; the file name is added when load reads the plug-in.
        EXPECT_TRUE(fault.file.isEmpty());
        EXPECT_TRUE(fault.message.startsWith(QString::fromUtf8(c.text)))
            << fault.message.toStdString();
    }
}

// Read from a file, a fault names the file as well; a good file has none.
TEST(TicketPluginParse, AFileFaultNamesTheFile) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.4SP"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kMinimal + "oops\n");
    // Writes out what QFile still buffers. Without it load could find a file that lacks the faulty
    // line.
    f.close();
    // A path that is never created. The folder itself, the third case, gets the same message as
    // this one.
    const QString missing = dir.filePath(QStringLiteral("none.4SP"));
    const struct {
        QString path;
        int line;
        const char* text;
    } cases[] = {
        {bad, 6, "the line is neither a section"},
        {missing, 0, "no such file"},
        {dir.path(), 0, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        platform::Findings findings;
        EXPECT_FALSE(TicketPlugin::load(c.path, &findings));
        ASSERT_EQ(findings.size(), 1u);
        // The path comes back just as the caller gave it.
        EXPECT_EQ(findings[0].file, c.path);
        EXPECT_EQ(findings[0].line, c.line);
        EXPECT_TRUE(findings[0].message.startsWith(QLatin1String(c.text)))
            << findings[0].message.toStdString();
    }
    platform::Findings none;
    EXPECT_TRUE(TicketPlugin::load(QStringLiteral(FARE417_SAMPLES "/plugins/numbered.4SP"), &none));
    EXPECT_TRUE(none.empty());
}

TEST(TicketPluginParse, UnknownSectionsKeysAndItemsAreIgnored) {
    // Tolerance covers well-formed lines only: Colour=red is skipped because it is Key=Value,
    // whereas a line without "=" is refused even in a known section.
    const QByteArray bytes = kMinimal + "Colour=red\nFuture Key=whatever, 1, 2\n"
                                        "[Sound]\nBeep=1\n"
                                        "[Draw]\nCircle=1,2,3\nLine=0,0,10,10,1\n";
    const auto plugin = TicketPlugin::parse(bytes);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->info.at(Info::kWidth), 100);
    // A key the file does not give reads as 0.
    EXPECT_EQ(plugin->info.at(Info::kDate), 0);
    // Circle is dropped and leaves no empty entry, so Line is the first item.
    ASSERT_EQ(plugin->items.size(), 1u);
    EXPECT_EQ(plugin->items[0].kind, TicketPlugin::Item::Kind::Line);
}

TEST(TicketPluginParse, ReadsUtf8WithOrWithoutBomAndCp932DeclaredOrNot) {
    const QString notes = QStringLiteral("表示の注意：社名は一覧で選びます");
    const QString company = QStringLiteral("みどり台交通");
    // Only the notes and the company pass through encode. The rest is ASCII, whose bytes are the
    // same in both encodings, so the cases differ just in the Japanese text and the header.
    const auto body = [&](const QByteArray& header, QByteArray (*encode)(const QString&)) {
        return header + "[Info]\nWidth=50\nHeight=20\n[Notes]\n" + encode(notes) +
               "\n[Companies]\n" + encode(company) + "\n";
    };
    // Neither lambda captures anything, which lets it convert to the plain function pointer that
    // body takes.
    const auto utf8 = [](const QString& s) { return s.toUtf8(); };
    // Without an Encoding line the parser has only the bytes to go by. These notes start with 表,
    // in CP932 the bytes 0x95 0x5C, and no UTF-8 character can begin with 0x95.
    const auto sjis = [](const QString& s) { return cp932::encode(s); };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", body("[417 Ticket Plugin]\nVersion=1\n", utf8)},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + body("[417 Ticket Plugin]\r\nVersion=1\r\n", utf8)},
        {"CP932 declared", body("[417 Ticket Plugin]\nVersion=1\nEncoding=CP932\n", sjis)},
        {"CP932 undeclared", body("[417 Ticket Plugin]\nVersion=1\n", sjis)},
    };
    for (const auto& c : cases) {
        const auto plugin = TicketPlugin::parse(c.bytes);
        ASSERT_TRUE(plugin) << c.what;
        // Equality also shows that the line break before [Companies] is not counted among the
        // notes.
        EXPECT_EQ(plugin->notes, notes) << c.what;
        EXPECT_EQ(plugin->companies, QStringList{company}) << c.what;
    }
}

TEST(TicketPluginDraw, PlaceholdersTakeTheTicketsData) {
    TicketPlugin::Plugin plugin;
    // Companies are counted from 0, so the ticket's company 1 is the second name.
    plugin.companies = {QStringLiteral("甲交通"), QStringLiteral("乙バス")};
    TicketPlugin::Ticket t{QStringLiteral("市役所前"),
                           QStringLiteral("03-25-2009"),
                           QStringLiteral("08:05:09"),
                           12,
                           4,
                           5,
                           1};
    const struct {
        // Names in braces match in either case, as {TICKET} shows. An unknown name or a brace left
        // open stays in the text as written.
        const char* text;
        const char* expected;
    } cases[] = {
        {"{stop}から", "市役所前から"},
        {"{date} {time}", "03-25-2009 08:05:09"},
        {"{route}系統 {ticket}番 {row}", "12系統 4番 5"},
        {"{company}", "乙バス"},
        {"{year}年{month}月{day}日", "2009年03月25日"},
        {"{TICKET}", "4"},
        {"{unknown} {", "{unknown} {"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TicketPlugin::expand(QString::fromUtf8(c.text), plugin, t),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
    // The year may also come first. Both forms have to give the same parts: month 03 and day 25
    // keep their zeros.
    t.date = QStringLiteral("2009/03/25");
    EXPECT_EQ(TicketPlugin::expand(QStringLiteral("{year}.{month}.{day}"), plugin, t),
              QStringLiteral("2009.03.25"));
    // A date that cannot be taken apart leaves {year} empty, while {date} still passes the text on
    // unchanged.
    t.date = QStringLiteral("そのうち");
    EXPECT_EQ(TicketPlugin::expand(QStringLiteral("[{year}]{date}"), plugin, t),
              QStringLiteral("[]そのうち"));
    // With two companies the valid numbers are 0 and 1. These are one below, one past the end and
    // one far beyond, and each gives an empty text.
    for (int16_t none : {int16_t(-1), int16_t(2), int16_t(300)}) {
        t.company = none;
        EXPECT_EQ(TicketPlugin::expand(QStringLiteral("{company}"), plugin, t), QString());
    }
}

/// The digits a bar pattern stands for, read back bar by bar.
QString readBars(const std::vector<int>& pattern) {
    QString digits;
    // Counts of elements, where bars and gaps take turns and each value is a width in modules. A
    // digit is four bits, each a bar followed by a gap, hence 8.
    const size_t kStart = 4, kStop = 3, kPerDigit = 8;
    // The length is tested first because these are unsigned: taking 7 from a shorter size would
    // wrap round to a huge number.
    if (pattern.size() < kStart + kStop || (pattern.size() - kStart - kStop) % kPerDigit != 0) {
        return QStringLiteral("?");
    }
    for (size_t at = kStart; at + kStop < pattern.size(); at += kPerDigit) {
        int digit = 0;
        for (size_t bit = 0; bit < 4; ++bit) {
            // Highest bit first, from the bars at even places; a bar of width 2 is a one. Bars 1,
            // 2, 2, 2 run through 0, 1, 3 and end at 7.
            digit = digit * 2 + (pattern[at + 2 * bit] == 2 ? 1 : 0);
        }
        digits += QString::number(digit);
    }
    return digits;
}

/// Runs of dark pixels along row y of image.
int darkRuns(const QImage& image, int y) {
    int runs = 0;
    // The row counts as light before its first pixel, so a bar starting at x = 0 is counted too.
    bool dark = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool d = qGray(image.pixel(x, y)) < 128;
        // Adds one only where light turns to dark, so a bar counts once whatever its width. Bars
        // that touch would count as one.
        runs += d && !dark ? 1 : 0;
        dark = d;
    }
    return runs;
}

TEST(TicketPluginDraw, TheBarCodeStandsForTheDigitsAndIsDrawnBarForBar) {
    EXPECT_TRUE(TicketPlugin::barPattern(QString()).empty());
    EXPECT_TRUE(TicketPlugin::barPattern(QStringLiteral("ab")).empty());
    EXPECT_EQ(readBars(TicketPlugin::barPattern(QStringLiteral("0"))), QStringLiteral("0"));
    // Characters other than digits are skipped, and a text with no digit at all has no pattern.
    EXPECT_EQ(readBars(TicketPlugin::barPattern(QStringLiteral("1-29"))), QStringLiteral("129"));
    EXPECT_EQ(readBars(TicketPlugin::barPattern(QStringLiteral("9876543210"))),
              QStringLiteral("9876543210"));

    const auto plugin = TicketPlugin::parse(kMinimal + "[Draw]\nBarCode=0,10,100,20,{ticket}\n");
    ASSERT_TRUE(plugin);
    QImage image(100, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    TicketPlugin::Ticket t;
    t.ticketNo = 27;
    TicketPlugin::draw(*plugin, image, t);
    // Start mark 2 bars, 4 a digit, stop mark 2 bars.
    EXPECT_EQ(darkRuns(image, 20), 2 + 4 * 2 + 2);
    // The code covers rows 10 to 29. Row 20 lies inside it, and rows 5 and 35 catch bars drawn too
    // high or too low.
    EXPECT_EQ(darkRuns(image, 5), 0);
    EXPECT_EQ(darkRuns(image, 35), 0);
}

// However a plug-in is written, one drawing does bounded work: a text holds
// at most so many characters after its placeholders are filled, a bar code
// is never wider than the ticket, and all texts share one budget.
TEST(TicketPluginDraw, TheWorkOfADrawingIsBounded) {
    TicketPlugin::Plugin plugin;
    TicketPlugin::Ticket t;
    t.stopName = QString(1000, QLatin1Char('7'));
    // Unbounded, this would grow to 42 times 1000 characters.
    const QString many = QStringLiteral("{stop}").repeated(42);
    EXPECT_EQ(TicketPlugin::expand(many, plugin, t).size(), TicketPlugin::kMaxExpandedChars);
    // The fourth argument sets a tighter limit than the general one.
    EXPECT_EQ(TicketPlugin::expand(many, plugin, t, 10), QString(10, QLatin1Char('7')));

    // 7 is 0111: 1+1 + 2+1 + 2+1 + 2+1 = 11 modules; start 4, stop 4.
    for (int width : {8, 18, 19, 29, 30, 230}) {
        const std::vector<int> bars = TicketPlugin::barPattern(t.stopName, width);
        const int modules = std::accumulate(bars.begin(), bars.end(), 0);
        // The widths lie on both sides of a step: 18 leaves 10 modules and no digit, 19 leaves 11
        // and one digit, 29 still one, 30 two, and 230 leaves 222 and so 20 digits.
        const int digits = width < 19 ? 0 : (width - 8) / 11;
        SCOPED_TRACE(width);
        EXPECT_LE(modules, width);
        // The start and stop marks alone would read back as no digits rather than "?", so where no
        // digit fits the pattern must not consist of the bare marks.
        EXPECT_EQ(readBars(bars),
                  digits == 0 ? QStringLiteral("?") : QString(digits, QLatin1Char('7')));
    }

    // Texts far outside the ticket spend the budget; the mark drawn after
    // them is left out once it is spent, and drawn while it is not.
    const QByteArray spend = "Text=0,-4000,10,left,gothic,0,{stop}{stop}\n";
    // Both come after the spenders. The rectangle shows that drawing went on to the end, and the
    // single character shows whether any of the text budget was left.
    const QByteArray mark = "Rect=0,0,10,10,0,fill\nFixed=20,0,30,left,gothic,0,■\n";
    const auto drawn = [&](int spenders) {
        const auto p = TicketPlugin::parse(kMinimal + "[Draw]\n" + spend.repeated(spenders) + mark);
        EXPECT_TRUE(p);
        QImage image(100, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        TicketPlugin::draw(*p, image, t);
        int dark = 0;
        for (int y = 0; y < 40; ++y) {
            // Starts at 15 to stay clear of the rectangle, which ends near x = 10, so that dark
            // pixels here come from the character alone.
            for (int x = 15; x < 60; ++x) {
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return std::make_pair(image.pixel(5, 5) == qRgb(0, 0, 0), dark > 0);
    };
    // How many full-length texts the budget holds. This relies on a spender, 2000 characters once
    // filled, reaching the limit for one text.
    const int toSpend = TicketPlugin::kMaxDrawnChars / TicketPlugin::kMaxExpandedChars;
    // With one spender fewer, a full text's share of the budget remains, far more than the one
    // character needs.
    EXPECT_EQ(drawn(toSpend - 1), std::make_pair(true, true));
    EXPECT_EQ(drawn(toSpend), std::make_pair(true, false)); // a rectangle costs no characters

    // Bar codes share a budget of bars the same way: each spender draws 372
    // bars (92 digits fit 1024 modules), out of sight.
    const auto barsShown = [&](int spenders) {
        // The plug-in announces a width of 1024 although the image is only 100 wide. Each spender
        // thus uses its full number of bars, (1024 - 8) / 11 = 92 digits, whatever the image can
        // show.
        const auto p = TicketPlugin::parse(
            "[417 Ticket Plugin]\nVersion=1\n[Info]\nWidth=1024\nHeight=40\n[Draw]\n" +
            QByteArray("BarCode=0,-100,1024,10,{stop}\n").repeated(spenders) +
            "BarCode=0,10,100,20,{ticket}\n");
        EXPECT_TRUE(p);
        QImage image(100, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        // A copy, so that the ticket shared with the other lambda keeps its number.
        TicketPlugin::Ticket ticket = t;
        ticket.ticketNo = 27;
        TicketPlugin::draw(*p, image, ticket);
        return darkRuns(image, 20);
    };
    const int perSpender = 2 + 92 * 4 + 2;
    EXPECT_EQ(barsShown(TicketPlugin::kMaxDrawnBars / perSpender - 1), 2 + 4 * 2 + 2);
    // One more than the quotient, because the division may leave a remainder in which the 12 bars
    // of the last code would still fit.
    EXPECT_EQ(barsShown(TicketPlugin::kMaxDrawnBars / perSpender + 1), 0);
}

TEST(TicketPluginDraw, NothingIsDrawnOutsideTheAnnouncedSize) {
    const auto plugin = TicketPlugin::parse(
        "[417 Ticket Plugin]\nVersion=1\n[Info]\nWidth=30\nHeight=20\n"
        "[Draw]\nRect=-50,-50,500,500,0,fill\nText=0,0,40,left,gothic,0,{stop}\n");
    ASSERT_TRUE(plugin);
    // Larger than the 30 by 20 ticket, so that anything spilling over has white pixels to land on.
    // The rectangle alone would cover the whole image.
    QImage image(60, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    TicketPlugin::draw(*plugin, image, {QStringLiteral("あいう"), {}, {}, 0, 0, 0, -1});
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x < 30 && y < 20;
            // Works both ways: a pixel inside that is not black fails just as a black one outside
            // does.
            EXPECT_EQ(image.pixel(x, y) == qRgb(0, 0, 0), inside) << x << "," << y;
        }
    }
}

TEST(TicketPluginLibrary, TheRealCallsReadThePluginFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.4SP"));
    {
        // The inner block ends the QFile, which closes it and writes out its buffer before the
        // library opens the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sampleBytes("midoridai-barcode.4SP"));
    }
    QtCompanion lib;
    CompanionLibrary::PlgInfo info;
    // A marker value: the refused calls must return 0 and leave the record as it was, so the 7 has
    // to survive all of them.
    info.set(Info::kWidth, 7);
    EXPECT_EQ(lib.pluginInfo(dir.filePath(QStringLiteral("missing.4SP")), info), 0);
    EXPECT_EQ(lib.pluginInfo(dir.path(), info), 0); // a folder
    EXPECT_EQ(lib.pluginInfo(QString(), info), 0);
    // A device that can be read without end; it must be turned down rather than read until it
    // stops.
    EXPECT_EQ(lib.pluginInfo(QStringLiteral("/dev/zero"), info), 0);
    EXPECT_EQ(info.at(Info::kWidth), 7);
    ASSERT_NE(lib.pluginInfo(path, info), 0);
    EXPECT_EQ(info.at(Info::kWidth), 230);

    QPlainTextEdit notes;
    lib.pluginNotes(path, &notes);
    EXPECT_TRUE(notes.toPlainText().contains(QStringLiteral("バーコードは整理券番号を表します。")));
    QComboBox companies;
    // An entry already in the list stays in front. With the plug-in's three names that makes 4,
    // and index 3 is the last company.
    companies.addItem(QStringLiteral("前から"));
    lib.pluginCompanies(path, &companies);
    ASSERT_EQ(companies.count(), 4);
    EXPECT_EQ(companies.itemText(3), QStringLiteral("みどり台観光バス"));

    QImage dc(230, 110, QImage::Format_RGB32);
    dc.fill(Qt::white);
    EXPECT_NE(lib.drawTicket(path, dc, QStringLiteral("本町一丁目"), QStringLiteral("04-01-2026"),
                             QStringLiteral("09:00:00"), 12, 2, 2, 0),
              0);
    EXPECT_EQ(dc.pixel(0, 50), qRgb(0, 0, 0)); // the frame
    // A plug-in that cannot be read must report 0 and leave the caller's image as it was.
    QImage untouched(10, 10, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    EXPECT_EQ(lib.drawTicket(dir.filePath(QStringLiteral("missing.4SP")), untouched, QString(),
                             QString(), QString(), 0, 0, 0, -1),
              0);
    EXPECT_EQ(untouched.pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
