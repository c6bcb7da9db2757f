/*
 * Reads a ticket layout from a text file and paints tickets with it. load reads the bytes and
 * hands them to parse, which decodes them and walks the lines once, with the current section as
 * its state; the outcome is a complete Plugin, or nothing and a finding that names the fault. draw
 * then paints the plug-in's items in file order, with expand filling in the placeholders from a
 * Ticket and barPattern turning digits into bar widths. Ranges are checked while parsing, so the
 * drawing code relies on them and adds only budgets for characters and bars.
 */
#include "core/plugin/TicketPlugin.h"

#include "core/platform/Fonts.h"
#include "core/text/Cp932.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

namespace TicketPlugin {

namespace {

/// The words of the messages, in the user's language (translations/ja/).
struct Words {
    // Gives the struct a static tr() whose translation context is "TicketPlugin", so that free
    // functions can translate too.
    Q_DECLARE_TR_FUNCTIONS(TicketPlugin)
};

const QString kHeader = QStringLiteral("[417 Ticket Plugin]");
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

/// Lines of a plug-in; more than this and the file is no plug-in.
constexpr int kMaxLines = 4096;
/// Bar-code marks, in modules.
constexpr int kNarrow = 1;
constexpr int kWide = 2;
// Enough for the digits 0 to 9. Each bit becomes one bar and a narrow gap.
constexpr int kDigitBits = 4;
// Two narrow bars, each with a narrow gap. This and kStopModules must agree with the marks
// barPattern writes, or its width check counts wrongly.
constexpr int kStartModules = 4 * kNarrow;
// A wide bar, a narrow gap and a narrow bar: 2 + 1 + 1 = 4 modules.
constexpr int kStopModules = kWide + 2 * kNarrow;

/// A decimal number in [lo, hi]; anything else (junk, overflow) is nothing.
std::optional<int32_t> number(QStringView text, int32_t lo, int32_t hi) {
    bool ok = false;
    // Parsed in 64 bits, so that a value beyond 32 bits is compared with the range instead of
    // wrapping into it; one beyond 64 bits clears ok.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < lo || v > hi) {
        return std::nullopt;
    }
    return static_cast<int32_t>(v);
}

/// The header section declares CP932: a line "Encoding=CP932" before the
/// second section. Only ASCII is compared, which CP932 and UTF-8 share.
bool declaresCp932(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.left(1024).split('\n');
    // Starts at the second line: the header line itself begins with a bracket and would end the
    // search at once.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            break;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed().toLower() == "encoding") {
            const QByteArray value = line.mid(eq + 1).trimmed().toLower();
            // The first Encoding line decides. With any other value the bytes go through the UTF-8
            // attempt in decodeText.
            return value == "cp932" || value == "shift_jis" || value == "sjis";
        }
    }
    return false;
}

// A byte order mark outranks a declared encoding, and a declaration outranks the guess. Without
// either, the bytes are tried as UTF-8 and fall back to CP932 when they are not valid.
QString decodeText(QByteArray bytes) {
    if (bytes.startsWith(kUtf8Bom)) {
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    }
    if (declaresCp932(bytes)) {
        return cp932::decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion runs when the result becomes a QString, so hasError() can only be asked after
    // this line.
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        return cp932::decode(bytes);
    }
    return text;
}

/// The fields of a drawing item: the first count - 1 split at commas, the
/// last one the rest of the line (texts may hold commas).
std::optional<QStringList> fields(const QString& value, int count) {
    QStringList parts;
    qsizetype from = 0;
    // With count 3, "1,2,a,b" gives "1", "2" and "a,b". Too few commas give nothing.
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype comma = value.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            return std::nullopt;
        }
        parts << value.mid(from, comma - from).trimmed();
        from = comma + 1;
    }
    // Not trimmed, unlike the fields before it, so that spaces around a text survive.
    parts << value.mid(from);
    return parts;
}

std::optional<Align> alignOf(const QString& s) {
    const QString a = s.toLower();
    if (a == QLatin1String("left")) {
        return Align::Left;
    }
    if (a == QLatin1String("center") || a == QLatin1String("centre")) {
        return Align::Center;
    }
    if (a == QLatin1String("right")) {
        return Align::Right;
    }
    return std::nullopt;
}

// Takes a face and then any number of "+bold". It may change item before it returns false; the
// caller discards the item in that case.
bool fontOf(const QString& s, Item& item) {
    const QStringList parts = s.toLower().split(QLatin1Char('+'));
    if (parts[0] == QLatin1String("gothic")) {
        item.mincho = false;
    } else if (parts[0] == QLatin1String("mincho")) {
        item.mincho = true;
    } else {
        return false;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i] != QLatin1String("bold")) {
            return false;
        }
        item.bold = true;
    }
    return true;
}

// Numbers become strings so that they fit the arg() overload that fills all places in one pass. A
// "%2" inside text quoted from the plug-in is then not mistaken for a place.
QString num(qint64 v) {
    return QString::number(v);
}

/// Reads the fields of one drawing item and keeps the first thing wrong.
class ItemFields {
public:
    // fault must be empty when an item starts, since failed() looks at nothing else. parse keeps
    // to this by stopping at the first fault.
    ItemFields(const QString& kind, QStringList names, platform::Finding& fault)
        : kind_(kind), names_(std::move(names)), fault_(fault) {}

    /// Splits value: the first names - 1 fields at commas, the last one the
    /// rest of the line when lastTakesRest, else exactly as many fields.
    bool split(const QString& value, bool lastTakesRest, int optional = 0) {
        const int count = static_cast<int>(names_.size());
        if (lastTakesRest) {
            const auto f = fields(value, count);
            if (f) {
                f_ = *f;
                return true;
            }
        } else {
            f_ = value.split(QLatin1Char(','));
            // The optional fields are the last ones: with 6 names and optional 1, lines of 5 or 6
            // fields pass, and size() tells which it was. These fields are not trimmed here.
            if (f_.size() <= count && f_.size() >= count - optional) {
                return true;
            }
        }
        // Counted anew by a plain split, because fields() returns no parts when it fails.
        const int have = static_cast<int>(value.split(QLatin1Char(',')).size());
        fail(QString(), Words::tr("%1 takes %2 fields (%3); the line has %4")
                            .arg(kind_, num(count), names_.join(QLatin1Char(',')), num(have)));
        return false;
    }

    // Call only after split() succeeded; i indexes both the values and their names. A bad value is
    // recorded and nothing returned, so the caller can read the remaining fields and ask failed()
    // once at the end.
    std::optional<int32_t> number(int i, int32_t lo, int32_t hi) {
        // Qualified because this member hides the free function of the same name.
        const auto v = TicketPlugin::number(f_[i], lo, hi);
        if (!v) {
            fail(names_[i], Words::tr("\"%1\" is no whole number from %2 to %3")
                                .arg(f_[i].trimmed(), num(lo), num(hi)));
        }
        return v;
    }

    const QString& text(int i) const { return f_[i]; }
    qsizetype size() const { return f_.size(); }

    // Only the first fault is kept; later calls change nothing. The field reads like "Text size",
    // or just "Text" when the fault concerns the whole item.
    void fail(const QString& field, const QString& text) {
        if (fault_.message.isEmpty()) {
            fault_.field = field.isEmpty() ? kind_ : kind_ + QLatin1Char(' ') + field;
            fault_.message = text;
        }
    }
    bool failed() const { return !fault_.message.isEmpty(); }

private:
    QString kind_;
    QStringList names_;
    QStringList f_;
    platform::Finding& fault_;
};

/// One drawing item from its key and value; nothing when it is malformed,
/// with fault telling why. unknown is set for a kind this version does not
/// know (it is skipped).
std::optional<Item> itemOf(const QString& key, const QString& value, bool& unknown,
                           platform::Finding& fault) {
    unknown = false;
    const QString k = key.toLower();
    Item item;
    if (k == QLatin1String("text") || k == QLatin1String("fixed")) {
        ItemFields f(key.trimmed(),
                     {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("size"),
                      QStringLiteral("align"), QStringLiteral("font"), QStringLiteral("fit"),
                      QStringLiteral("text")},
                     fault);
        if (!f.split(value, true)) {
            return std::nullopt;
        }
        // Negative coordinates are allowed, so an item may start left of or above the ticket; draw
        // clips what lies outside.
        const auto x = f.number(0, -kMaxCoordinate, kMaxCoordinate);
        const auto y = f.number(1, -kMaxCoordinate, kMaxCoordinate);
        const auto size = f.number(2, 1, kMaxFontPx);
        // alignOf and fontOf report nothing themselves, so each failure has to be recorded here.
        // Otherwise failed() would miss it and an empty optional would be dereferenced below.
        const auto align = alignOf(f.text(3));
        if (!align) {
            f.fail(QStringLiteral("align"),
                   Words::tr("\"%1\" is none of left, center, right").arg(f.text(3)));
        }
        if (!fontOf(f.text(4), item)) {
            f.fail(QStringLiteral("font"),
                   Words::tr("\"%1\" is none of gothic, mincho, gothic+bold, mincho+bold")
                       .arg(f.text(4)));
        }
        // 0 means no limit on the width: drawText squeezes only when fit is above 0.
        const auto fit = f.number(5, 0, kMaxCoordinate);
        if (f.text(6).size() > kMaxTextChars) {
            f.fail(QStringLiteral("text"), Words::tr("the text has %1 characters, more than %2")
                                               .arg(num(f.text(6).size()), num(kMaxTextChars)));
        }
        // Must come before the dereferences below: each empty optional above has left a fault
        // behind.
        if (f.failed()) {
            return std::nullopt;
        }
        // Both kinds share their fields. The difference shows in draw, which expands placeholders
        // only for Text.
        item.kind = k == QLatin1String("text") ? Item::Kind::Text : Item::Kind::Fixed;
        item.x = *x;
        item.y = *y;
        item.size = *size;
        item.align = *align;
        item.fit = *fit;
        item.text = f.text(6);
        return item;
    }
    if (k == QLatin1String("line")) {
        ItemFields f(key.trimmed(),
                     {QStringLiteral("x1"), QStringLiteral("y1"), QStringLiteral("x2"),
                      QStringLiteral("y2"), QStringLiteral("width")},
                     fault);
        if (!f.split(value, false)) {
            return std::nullopt;
        }
        const auto x1 = f.number(0, -kMaxCoordinate, kMaxCoordinate);
        const auto y1 = f.number(1, -kMaxCoordinate, kMaxCoordinate);
        const auto x2 = f.number(2, -kMaxCoordinate, kMaxCoordinate);
        const auto y2 = f.number(3, -kMaxCoordinate, kMaxCoordinate);
        const auto pen = f.number(4, 1, kMaxPenPx);
        if (f.failed()) {
            return std::nullopt;
        }
        item.kind = Item::Kind::Line;
        item.x = *x1;
        item.y = *y1;
        // For a line, w and h hold the second end point, not a width and a height; draw passes
        // them to drawLine as such.
        item.w = *x2;
        item.h = *y2;
        // size is the pen width for lines and rectangles, but the pixel height of the font for
        // texts.
        item.size = *pen;
        return item;
    }
    if (k == QLatin1String("rect")) {
        ItemFields f(key.trimmed(),
                     {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
                      QStringLiteral("h"), QStringLiteral("width"), QStringLiteral("fill")},
                     fault);
        if (!f.split(value, false, 1)) {
            return std::nullopt;
        }
        const auto x = f.number(0, -kMaxCoordinate, kMaxCoordinate);
        const auto y = f.number(1, -kMaxCoordinate, kMaxCoordinate);
        const auto w = f.number(2, 0, kMaxCoordinate);
        const auto h = f.number(3, 0, kMaxCoordinate);
        // A pen of 0 is accepted; an outline with it draws nothing, while a filled rectangle
        // ignores the pen.
        const auto pen = f.number(4, 0, kMaxPenPx);
        // The sixth field may be absent, so its presence is tested before it is read.
        const bool fill = f.size() == 6 && f.text(5).trimmed().toLower() == QLatin1String("fill");
        if (f.size() == 6 && !fill) {
            f.fail(QStringLiteral("fill"),
                   Words::tr("\"%1\" is not \"fill\"; leave the field out for an outline")
                       .arg(f.text(5).trimmed()));
        }
        if (f.failed()) {
            return std::nullopt;
        }
        item.kind = Item::Kind::Rect;
        item.x = *x;
        item.y = *y;
        item.w = *w;
        item.h = *h;
        item.size = *pen;
        item.fill = fill;
        return item;
    }
    if (k == QLatin1String("barcode")) {
        ItemFields f(key.trimmed(),
                     {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
                      QStringLiteral("h"), QStringLiteral("text")},
                     fault);
        if (!f.split(value, true)) {
            return std::nullopt;
        }
        const auto x = f.number(0, -kMaxCoordinate, kMaxCoordinate);
        const auto y = f.number(1, -kMaxCoordinate, kMaxCoordinate);
        // At least 1, since the bars are scaled to this width.
        const auto w = f.number(2, 1, kMaxCoordinate);
        const auto h = f.number(3, 1, kMaxCoordinate);
        if (f.text(4).size() > kMaxTextChars) {
            f.fail(QStringLiteral("text"), Words::tr("the text has %1 characters, more than %2")
                                               .arg(num(f.text(4).size()), num(kMaxTextChars)));
        }
        if (f.failed()) {
            return std::nullopt;
        }
        item.kind = Item::Kind::BarCode;
        item.x = *x;
        item.y = *y;
        item.w = *w;
        item.h = *h;
        item.text = f.text(4).trimmed();
        return item;
    }
    // No fault is recorded here: parse tells a skipped item from a malformed one by this flag.
    unknown = true;
    return std::nullopt;
}

/// Reads one [Info] key into the record; false when its value is unusable.
/// Unknown keys are accepted and ignored.
bool infoOf(const QString& key, const QString& value, Info& info, bool& width, bool& height,
            platform::Finding& fault) {
    // One accepted key: its lower-case name, the byte offset of its value in Info, and the range
    // allowed, both ends included.
    struct Field {
        const char* key;
        int offset;
        int32_t lo, hi;
    };
    static constexpr Field kFields[] = {
        {"width", Info::kWidth, 1, kMaxSide},
        {"height", Info::kHeight, 1, kMaxSide},
        {"date", Info::kDate, 0, 1},
        {"time", Info::kTime, 0, 1},
        {"route", Info::kRoute, 0, 1},
        {"stopname", Info::kStopName, 0, 1},
        {"barcode", Info::kBarCode, 0, 1},
        {"barcodecount", Info::kBarCodeCount, 0, kMaxNumber},
        {"routemax", Info::kRouteMax, 0, kMaxNumber},
        {"barcodemethod", Info::kBarCodeMethod, 0, kMaxNumber},
        {"stopfirst", Info::kStopFirst, 0, kMaxNumber},
        {"stoplast", Info::kStopLast, 0, kMaxNumber},
    };
    const QString k = key.toLower();
    for (const Field& f : kFields) {
        if (k == QLatin1String(f.key)) {
            const auto v = number(value, f.lo, f.hi);
            if (!v) {
                fault.field = key.trimmed();
                fault.message = Words::tr("\"%1\" is no whole number from %2 to %3")
                                    .arg(value.trimmed(), num(f.lo), num(f.hi));
                return false;
            }
            // A key given twice keeps its last value.
            info.set(f.offset, *v);
            // These flags only ever turn on. parse needs both at the end, as a missing size could
            // not be told from the zero that at() returns.
            width = width || f.offset == Info::kWidth;
            height = height || f.offset == Info::kHeight;
            return true;
        }
    }
    return true;
}

// Returns the digits as written, leading zeros included, or an empty string when neither form
// matches.
QString dateField(const QString& date, int which) {
    // 0 year, 1 month, 2 day; from mm-dd-yyyy or yyyy/mm/dd.
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{4})$"));
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    const QString d = date.trimmed();
    if (const auto m = mdy.match(d); m.hasMatch()) {
        // In this form month and day are captures 1 and 2, equal to which; only the year sits
        // elsewhere, in capture 3.
        return m.captured(which == 0 ? 3 : which);
    }
    if (const auto m = ymd.match(d); m.hasMatch()) {
        // Here the captures already run year, month, day, so which is just shifted by one.
        return m.captured(which + 1);
    }
    return QString();
}

QFont itemFont(const Item& item) {
    QFont font(fonts::face(item.mincho ? fonts::kMincho : fonts::kGothic));
    // Sized in pixels, so the text does not change with the resolution set on the image.
    font.setPixelSize(item.size);
    font.setBold(item.bold);
    return font;
}

void drawText(QPainter& p, const Item& item, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QFont font = itemFont(item);
    QFontMetricsF metrics(font);
    qreal width = metrics.horizontalAdvance(text);
    if (item.fit > 0 && width > item.fit) {
        // Squeeze a long name into its place, as ticket printers do.
        const int stretch = std::max(1, static_cast<int>(100.0 * item.fit / width));
        font.setStretch(stretch);
        metrics = QFontMetricsF(font);
        // The squeezed font is measured again, as its real advance need not follow the percentage
        // exactly. The cap keeps the alignment below within the item's place.
        width = std::min<qreal>(metrics.horizontalAdvance(text), item.fit);
    }
    // x is the left edge, the middle or the right edge, depending on align. With x 200 and a width
    // of 80 the text starts at 200, 160 or 120.
    qreal left = item.x;
    if (item.align == Align::Center) {
        left -= width / 2;
    } else if (item.align == Align::Right) {
        left -= width;
    }
    p.setFont(font);
    // QPainter takes the baseline, whereas the item's y is the top of the text; the ascent makes
    // up the difference.
    p.drawText(QPointF(left, item.y + metrics.ascent()), text);
}

void drawBarCode(QPainter& p, const Item& item, const QString& text, int ticketWidth,
                 int& barsLeft) {
    // With no more modules than the item has pixels, a module is never narrower than one pixel.
    const std::vector<int> pattern = barPattern(text, std::min(item.w, ticketWidth));
    int modules = 0;
    for (int m : pattern) {
        modules += m;
    }
    // No digit, or no room for one. This also keeps the division below from dividing by zero.
    if (modules == 0) {
        return;
    }
    const qreal unit = static_cast<qreal>(item.w) / modules;
    int at = 0;
    for (size_t i = 0; i < pattern.size() && barsLeft > 0; ++i) {
        // Even entries are bars and odd ones gaps. Only bars are painted and counted, and barsLeft
        // is shared by all the bar codes of a ticket.
        if (i % 2 == 0) {
            --barsLeft;
            // Both edges are rounded from the running position, so rounding errors do not add up.
            // The digit 5 makes 18 modules; at a width of 100 a module is 5.56 pixels, the first
            // bar runs from 0 to 6 and the second from 11 to 17.
            const int x0 = item.x + qRound(at * unit);
            const int x1 = item.x + qRound((at + pattern[i]) * unit);
            p.fillRect(QRect(x0, item.y, std::max(1, x1 - x0), item.h), Qt::black);
        }
        at += pattern[i];
    }
}

} // namespace

// Offsets count bytes, four to a field, so offset 8 is the third field. One that is negative,
// unaligned or past the end reads as 0.
int32_t Info::at(int offset) const {
    if (offset < 0 || offset % 4 != 0 || offset / 4 >= kFields) {
        return 0;
    }
    return fields[static_cast<size_t>(offset / 4)];
}

// An offset that at() would not accept is ignored without notice.
void Info::set(int offset, int32_t value) {
    if (offset >= 0 && offset % 4 == 0 && offset / 4 < kFields) {
        fields[static_cast<size_t>(offset / 4)] = value;
    }
}

// The record as little-endian 32-bit values, whatever the byte order of the machine; field i lies
// at 4 * i, the offset that at() and set() use.
QByteArray Info::bytes() const {
    QByteArray out(kFields * 4, '\0');
    for (int i = 0; i < kFields; ++i) {
        qToLittleEndian(fields[static_cast<size_t>(i)], out.data() + 4 * i);
    }
    return out;
}

// Stops at the first fault and returns nothing, so a caller never sees a half-filled plug-in.
// findings may be null when the reason is not wanted.
std::optional<Plugin> parse(const QByteArray& bytes, platform::Findings* findings) {
    platform::Finding fault;
    const auto refuse = [&](int line, const QString& field, const QString& text) {
        if (findings != nullptr) {
            findings->push_back(platform::finding(platform::Severity::Error, text, line, field));
        }
        return std::nullopt;
    };
    if (bytes.size() > kMaxFileBytes) {
        return refuse(0, QString(),
                      Words::tr("the file is larger than %1 bytes").arg(kMaxFileBytes));
    }
    // Tested on the raw bytes, before any decoding. The line number is the count of newlines
    // before the byte, plus one.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        return refuse(static_cast<int>(bytes.left(nul).count('\n')) + 1, QString(),
                      Words::tr("the line holds a NUL byte: the file is no text"));
    }
    const QStringList lines = decodeText(bytes).split(QLatin1Char('\n'));
    if (lines.size() > kMaxLines) {
        return refuse(0, QString(), Words::tr("the file has more than %1 lines").arg(kMaxLines));
    }
    Plugin plugin;
    // Kept in lower case with its brackets, which makes section names case-insensitive.
    QString section;
    bool header = false;
    bool version = false;
    bool width = false;
    bool height = false;
    QStringList notes;
    int notesLine = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNo = static_cast<int>(index + 1);
        QString line = lines[index];
        // Takes off only the carriage return of a CR LF ending; other spaces stay, as notes and
        // texts keep theirs.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (!header) {
            if (trimmed.isEmpty()) {
                continue;
            }
            if (trimmed.compare(kHeader, Qt::CaseInsensitive) != 0) {
                return refuse(lineNo, QString(),
                              Words::tr("the first line must be \"%1\"").arg(kHeader));
            }
            header = true;
            section = kHeader.toLower();
            continue;
        }
        // Every line that starts with "[" names a section, also among notes
        // and companies: a bracket left open is a damaged file, not a note.
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Refuses "[Draw" (never closed), "[]" (no name) and "[a]b]" (a bracket inside).
            if (!trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3 ||
                trimmed.indexOf(QLatin1Char(']')) != trimmed.size() - 1) {
                return refuse(lineNo, QString(),
                              Words::tr("\"%1\" is no section line; a section line is a name "
                                        "in brackets, such as [Draw]")
                                  .arg(trimmed));
            }
            // Any name is accepted. The lines of an unknown section must still have the form
            // Key=Value, but are otherwise ignored.
            section = trimmed.toLower();
            continue;
        }
        // Handled before the comment test, so that blank lines and lines starting with ";" or "#"
        // stay part of the notes.
        if (section == QLatin1String("[notes]")) {
            notes << line;
            notesLine = notesLine == 0 ? lineNo : notesLine;
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (section == QLatin1String("[companies]")) {
            if (plugin.companies.size() >= kMaxCompanies) {
                return refuse(lineNo, QString(),
                              Words::tr("more than %1 company names").arg(kMaxCompanies));
            }
            if (trimmed.size() > kMaxTextChars) {
                return refuse(lineNo, QString(),
                              Words::tr("the company name has %1 characters, more than %2")
                                  .arg(num(trimmed.size()), num(kMaxTextChars)));
            }
            // Order and duplicates are kept, because a ticket refers to a company by its position
            // in this list.
            plugin.companies << trimmed;
            continue;
        }
        // Only the first "=" separates, so a value may hold more of them. A line that begins with
        // "=" is refused like one that has none.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            return refuse(lineNo, QString(),
                          Words::tr("the line is neither a section, a comment nor "
                                    "Key=Value"));
        }
        const QString key = line.left(eq).trimmed();
        // Left untrimmed for the sake of drawing texts; the readers of numbers and names trim for
        // themselves.
        const QString value = line.mid(eq + 1);
        if (section == kHeader.toLower()) {
            if (key.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0) {
                const auto v = number(value, 1, kFormatVersion);
                if (!v) {
                    return refuse(lineNo, key,
                                  Words::tr("\"%1\" is no format version this program reads "
                                            "(1 to %2)")
                                      .arg(value.trimmed(), num(kFormatVersion)));
                }
                plugin.info.set(Info::kFormat, *v);
                version = true;
            } else if (key.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
                plugin.name = value.trimmed().left(kMaxTextChars);
            }
        } else if (section == QLatin1String("[info]")) {
            if (!infoOf(key, value, plugin.info, width, height, fault)) {
                return refuse(lineNo, fault.field, fault.message);
            }
        } else if (section == QLatin1String("[draw]")) {
            bool unknown = false;
            std::optional<Item> item = itemOf(key, value, unknown, fault);
            // An unknown kind falls through and is skipped, without counting towards the item
            // limit below.
            if (!item && !unknown) {
                return refuse(lineNo, fault.field, fault.message);
            }
            if (item) {
                if (static_cast<int>(plugin.items.size()) >= kMaxDrawItems) {
                    return refuse(lineNo, QString(),
                                  Words::tr("more than %1 drawing items").arg(kMaxDrawItems));
                }
                plugin.items.push_back(std::move(*item));
            }
        }
    }
    // Still unset only when every line was blank, since any other first line is accepted as the
    // header or refused.
    if (!header) {
        return refuse(0, QString(),
                      Words::tr("the file is empty; a plug-in starts with \"%1\"").arg(kHeader));
    }
    if (!version) {
        return refuse(0, QStringLiteral("Version"),
                      Words::tr("the first section lacks \"Version=%1\"").arg(kFormatVersion));
    }
    if (!width || !height) {
        return refuse(0, !width ? QStringLiteral("Width") : QStringLiteral("Height"),
                      Words::tr("[Info] lacks the ticket's %1")
                          .arg(!width ? QStringLiteral("Width") : QStringLiteral("Height")));
    }
    // Blank lines at both ends are dropped; those between notes remain.
    while (!notes.isEmpty() && notes.constLast().trimmed().isEmpty()) {
        notes.removeLast();
    }
    while (!notes.isEmpty() && notes.constFirst().trimmed().isEmpty()) {
        notes.removeFirst();
    }
    // Joined with CR LF whatever the file used, and each break counts two characters towards the
    // limit: three lines of 10 make 34.
    plugin.notes = notes.join(QStringLiteral("\r\n"));
    if (plugin.notes.size() > kMaxNotesChars) {
        return refuse(notesLine, QString(),
                      Words::tr("the notes have %1 characters, more than %2")
                          .arg(num(plugin.notes.size()), num(kMaxNotesChars)));
    }
    // Derived from the list, after it is complete; infoOf has no key that could set this field.
    plugin.info.set(Info::kCompanies, static_cast<int32_t>(plugin.companies.size()));
    return plugin;
}

namespace {

std::optional<Plugin> readPlugin(const QString& path, platform::Findings& findings) {
    // Only a regular file: a device or a pipe could hand out bytes forever or
    // block the panel.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        findings.push_back(platform::finding(platform::Severity::Error, Words::tr("no such file")));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        findings.push_back(platform::finding(platform::Severity::Error, file.errorString()));
        return std::nullopt;
    }
    // One byte more than allowed tells a too-large file from a full one.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // The extra byte, if there was one, makes parse refuse the file by its size.
    return parse(bytes, &findings);
}

} // namespace

std::optional<Plugin> load(const QString& path, platform::Findings* findings) {
    // Collected apart from the caller's list, so that the path is written only into the findings
    // of this file and earlier entries stay as they are.
    platform::Findings found;
    std::optional<Plugin> plugin = readPlugin(path, found);
    for (platform::Finding& f : found) {
        f.file = path;
    }
    if (findings != nullptr) {
        findings->insert(findings->end(), found.begin(), found.end());
    }
    return plugin;
}

// Replaces {name} placeholders, in any letter case, and stops once the result holds limit
// characters. Inserted values are not scanned again, so braces in a stop name remain plain text.
QString expand(const QString& text, const Plugin& plugin, const Ticket& ticket, int limit) {
    QString out;
    qsizetype i = 0;
    while (i < text.size() && out.size() < limit) {
        const QChar c = text[i];
        // -1 both for an ordinary character and for a brace that is never closed; either is copied
        // as it stands.
        const qsizetype close = c == QLatin1Char('{') ? text.indexOf(QLatin1Char('}'), i) : -1;
        if (close < 0) {
            out += c;
            ++i;
            continue;
        }
        const QString name = text.mid(i + 1, close - i - 1).toLower();
        QString value;
        bool known = true;
        if (name == QLatin1String("stop")) {
            value = ticket.stopName;
        } else if (name == QLatin1String("date")) {
            value = ticket.date;
        } else if (name == QLatin1String("time")) {
            value = ticket.time;
        } else if (name == QLatin1String("route")) {
            value = QString::number(ticket.route);
        } else if (name == QLatin1String("ticket")) {
            value = QString::number(ticket.ticketNo);
        } else if (name == QLatin1String("row")) {
            value = QString::number(ticket.row);
        } else if (name == QLatin1String("company")) {
            // A position outside the list leaves the value empty, so the placeholder disappears
            // from the text.
            if (ticket.company >= 0 && ticket.company < plugin.companies.size()) {
                value = plugin.companies[ticket.company];
            }
        } else if (name == QLatin1String("year")) {
            value = dateField(ticket.date, 0);
        } else if (name == QLatin1String("month")) {
            value = dateField(ticket.date, 1);
        } else if (name == QLatin1String("day")) {
            value = dateField(ticket.date, 2);
        } else {
            known = false;
        }
        if (known) {
            // Cuts the value to the room left: with a limit of 10 and 8 characters written,
            // "12345" adds "12".
            out += QStringView(value).left(std::max<qsizetype>(0, limit - out.size()));
            i = close + 1;
        } else {
            // Only the brace is copied, and the scan resumes right behind it, so a later
            // placeholder still counts: "{x{stop}" becomes "{x" and the stop name.
            out += c; // a brace that opens no placeholder stays as written
            ++i;
        }
    }
    return out;
}

// Returns widths in modules, alternately bar and gap, beginning and ending with a bar. The result
// is empty when no digit is found or none fits.
std::vector<int> barPattern(const QString& text, int maxModules) {
    std::vector<int> pattern;
    // Both marks are counted in advance, so the stop mark has room whenever a digit was accepted.
    int modules = kStartModules + kStopModules;
    for (const QChar c : text) {
        // Anything but an ASCII digit is passed over: "12-34" gives the same bars as "1234".
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            continue;
        }
        const int digit = c.unicode() - '0';
        int digitModules = 0;
        for (int bit = kDigitBits - 1; bit >= 0; --bit) {
            // Highest bit first, wide for 1 and narrow for 0, each with a narrow gap. The digit 6
            // (0110) becomes 1,1,2,1,2,1,1,1, which is 10 modules.
            digitModules += ((digit >> bit) & 1 ? kWide : kNarrow) + kNarrow;
        }
        // Digits go in whole or not at all. Stopping here, instead of trying the next one, keeps a
        // narrower later digit from taking the place of this one.
        if (modules + digitModules > maxModules) {
            break; // no narrower than a pixel a module: the digits after it are left out
        }
        modules += digitModules;
        // Written only once a digit is known to fit, so that a text without digits leaves no lone
        // start mark.
        if (pattern.empty()) {
            pattern = {kNarrow, kNarrow, kNarrow, kNarrow}; // start mark
        }
        for (int bit = kDigitBits - 1; bit >= 0; --bit) {
            pattern.push_back((digit >> bit) & 1 ? kWide : kNarrow);
            pattern.push_back(kNarrow);
        }
    }
    if (!pattern.empty()) {
        pattern.insert(pattern.end(), {kWide, kNarrow, kNarrow}); // stop mark
    }
    return pattern;
}

void draw(const Plugin& plugin, QImage& image, const Ticket& ticket) {
    if (image.isNull()) {
        return;
    }
    QPainter p(&image);
    // Keeps items that reach over the ticket's edge from painting on the rest of the image.
    p.setClipRect(QRect(0, 0, plugin.info.at(Info::kWidth), plugin.info.at(Info::kHeight)));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int ticketWidth = plugin.info.at(Info::kWidth);
    // Both budgets start afresh with each call, so one ticket cannot use up another's.
    int charsLeft = kMaxDrawnChars;
    int barsLeft = kMaxDrawnBars;
    // Texts share one budget of characters, so that no plug-in, however
    // written, slows the row display down.
    const auto budgeted = [&charsLeft](const QString& text) {
        // part is at most charsLeft long, so the budget never drops below 0. That matters because
        // left() returns the whole text for a negative count.
        const QString part = text.left(charsLeft);
        charsLeft -= static_cast<int>(part.size());
        return part;
    };
    for (const Item& item : plugin.items) {
        switch (item.kind) {
        case Item::Kind::Text:
            p.setPen(Qt::black);
            // Expansion stops at the smaller of the limit for one text and what the budget still
            // holds. Once the budget is spent the text is empty and drawText returns at once.
            drawText(p, item,
                     budgeted(expand(item.text, plugin, ticket,
                                     std::min(kMaxExpandedChars, charsLeft))));
            break;
        case Item::Kind::Fixed:
            p.setPen(Qt::black);
            // Not expanded, so braces in a fixed text are printed as written; it still draws on
            // the shared budget.
            drawText(p, item, budgeted(item.text));
            break;
        case Item::Kind::Line:
            // The flat cap ends the line at its end points, however thick the pen is.
            p.setPen(QPen(Qt::black, item.size, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(item.x, item.y, item.w, item.h);
            break;
        case Item::Kind::Rect:
            if (item.fill) {
                p.fillRect(QRect(item.x, item.y, item.w, item.h), Qt::black);
            } else if (item.size > 0) {
                // Square caps and mitred joins keep the corners of a thick outline sharp.
                p.setPen(QPen(Qt::black, item.size, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                p.setBrush(Qt::NoBrush);
                // QPainter's outline reaches one pixel beyond the rectangle's width and height
                // with a pen of 1, hence the subtraction. For a side of 0 the max keeps it from
                // turning negative.
                p.drawRect(QRect(item.x, item.y, std::max(0, item.w - 1), std::max(0, item.h - 1)));
            }
            break;
        case Item::Kind::BarCode:
            // Bar codes are charged to the bar budget; their characters do not count against the
            // one for texts.
            drawBarCode(p, item, expand(item.text, plugin, ticket), ticketWidth, barsLeft);
            break;
        }
    }
}

} // namespace TicketPlugin
