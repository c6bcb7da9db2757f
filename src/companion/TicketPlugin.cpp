/*
 * Reads ticket plug-ins, which are text files with sections, and paints tickets from them. Loading
 * passes the bytes to the parser, which picks the text encoding, walks the lines section by
 * section and returns either a complete plug-in or nothing. Drawing then goes through the parsed
 * items, filling placeholders from the ticket at hand, and turns bar-code digits into bar widths.
 * The numeric settings live in a record addressed by byte offset, which parsing fills and drawing
 * reads for the ticket's size.
 */
#include "companion/TicketPlugin.h"

#include "companion/Cp932.h"
#include "platform/Fonts.h"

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

const QString kHeader = QStringLiteral("[417 Ticket Plugin]");
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

/// Lines of a plug-in; more than this and the file is no plug-in.
constexpr int kMaxLines = 4096;
/// Bar-code marks, in modules.
constexpr int kNarrow = 1;
constexpr int kWide = 2;
constexpr int kDigitBits = 4;

/// A decimal number in [lo, hi]; anything else (junk, overflow) is nothing.
std::optional<int32_t> number(QStringView text, int32_t lo, int32_t hi) {
    bool ok = false;
    // Parsing in 64 bits before the range check means that 3000000000 is refused instead of
    // wrapping into a valid-looking 32-bit number.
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
    // Starts at the second line, because the header line itself opens with a bracket and would end
    // the search.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            break;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed().toLower() == "encoding") {
            const QByteArray value = line.mid(eq + 1).trimmed().toLower();
            // The first encoding line decides; a value not listed here leaves the choice to the
            // UTF-8 check in decodeText.
            return value == "cp932" || value == "shift_jis" || value == "sjis";
        }
    }
    return false;
}

// A byte order mark outranks a declared encoding, and a declaration outranks detection.
QString decodeText(QByteArray bytes) {
    if (bytes.startsWith(kUtf8Bom)) {
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    }
    if (declaresCp932(bytes)) {
        return cp932::decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Code page 932 text without a declaration is usually not valid UTF-8, so a decoding error
    // selects that code page.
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
    // With count 7 the line is split at its first six commas, so "10,20,16,left,gothic,0,Fare,
    // adult" ends with the text "Fare, adult". Too few commas give nothing.
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype comma = value.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            return std::nullopt;
        }
        parts << value.mid(from, comma - from).trimmed();
        from = comma + 1;
    }
    // Not trimmed, so that spaces at the start of a printed text survive; callers that do not want
    // them trim it themselves.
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

// Accepts a family followed by "+bold", such as "mincho+bold". item may be partly changed when
// this returns false, so the caller must drop it then.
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

/// One drawing item from its key and value; nothing when it is malformed.
/// unknown is set for a kind this version does not know (it is skipped).
std::optional<Item> itemOf(const QString& key, const QString& value, bool& unknown) {
    // An empty result has two meanings: with unknown false the item is malformed and parse rejects
    // the whole file, with unknown true parse skips the line.
    unknown = false;
    const QString k = key.toLower();
    // Positions may be negative, so an item can start outside the ticket; sizes may not.
    const auto coord = [](const QString& s) { return number(s, -kMaxCoordinate, kMaxCoordinate); };
    const auto extent = [](const QString& s) { return number(s, 0, kMaxCoordinate); };
    Item item;
    if (k == QLatin1String("text") || k == QLatin1String("fixed")) {
        const auto f = fields(value, 7);
        if (!f) {
            return std::nullopt;
        }
        const auto x = coord((*f)[0]);
        const auto y = coord((*f)[1]);
        const auto size = number((*f)[2], 1, kMaxFontPx);
        const auto align = alignOf((*f)[3]);
        // A fit of 0 means that the text has no width limit; see drawText.
        const auto fit = extent((*f)[5]);
        if (!x || !y || !size || !align || !fit || !fontOf((*f)[4], item) ||
            (*f)[6].size() > kMaxTextChars) {
            return std::nullopt;
        }
        item.kind = k == QLatin1String("text") ? Item::Kind::Text : Item::Kind::Fixed;
        item.x = *x;
        item.y = *y;
        item.size = *size;
        item.align = *align;
        item.fit = *fit;
        item.text = (*f)[6];
        return item;
    }
    if (k == QLatin1String("line")) {
        const auto f = fields(value, 5);
        if (!f) {
            return std::nullopt;
        }
        const auto x1 = coord((*f)[0]);
        const auto y1 = coord((*f)[1]);
        const auto x2 = coord((*f)[2]);
        const auto y2 = coord((*f)[3]);
        const auto pen = number((*f)[4], 1, kMaxPenPx);
        if (!x1 || !y1 || !x2 || !y2 || !pen) {
            return std::nullopt;
        }
        item.kind = Item::Kind::Line;
        item.x = *x1;
        item.y = *y1;
        // For a line, w and h hold the second end point, not a width and height, and size is the
        // pen width. draw relies on this.
        item.w = *x2;
        item.h = *y2;
        item.size = *pen;
        return item;
    }
    if (k == QLatin1String("rect")) {
        // No field here is free text, so the value is split at every comma, and a sixth field must
        // be the word fill.
        QStringList f = value.split(QLatin1Char(','));
        if (f.size() != 5 && f.size() != 6) {
            return std::nullopt;
        }
        const auto x = coord(f[0]);
        const auto y = coord(f[1]);
        const auto w = extent(f[2]);
        const auto h = extent(f[3]);
        // Pen 0 is allowed: without fill such a rectangle is accepted but draws nothing.
        const auto pen = number(f[4], 0, kMaxPenPx);
        const bool fill = f.size() == 6 && f[5].trimmed().toLower() == QLatin1String("fill");
        if (!x || !y || !w || !h || !pen || (f.size() == 6 && !fill)) {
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
        const auto f = fields(value, 5);
        if (!f) {
            return std::nullopt;
        }
        const auto x = coord((*f)[0]);
        const auto y = coord((*f)[1]);
        // At least 1, unlike the sides of a rectangle, which may be 0.
        const auto w = number((*f)[2], 1, kMaxCoordinate);
        const auto h = number((*f)[3], 1, kMaxCoordinate);
        if (!x || !y || !w || !h || (*f)[4].size() > kMaxTextChars) {
            return std::nullopt;
        }
        item.kind = Item::Kind::BarCode;
        item.x = *x;
        item.y = *y;
        item.w = *w;
        item.h = *h;
        item.text = (*f)[4].trimmed();
        return item;
    }
    unknown = true;
    return std::nullopt;
}

/// Reads one [Info] key into the record; false when its value is unusable.
/// Unknown keys are accepted and ignored.
bool infoOf(const QString& key, const QString& value, Info& info, bool& width, bool& height) {
    struct Field {
        const char* key;
        int offset;
        int32_t lo, hi;
    };
    // Keys must be in lower case here, since the key read from the file is lowered before the
    // comparison. Each row also gives the range its value must lie in.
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
                return false;
            }
            info.set(f.offset, *v);
            // The flags are only ever set, so parse can tell after the last line whether both
            // sides were given. A repeated key overwrites the earlier value.
            width = width || f.offset == Info::kWidth;
            height = height || f.offset == Info::kHeight;
            return true;
        }
    }
    return true;
}

QString dateField(const QString& date, int which) {
    // 0 year, 1 month, 2 day; from mm-dd-yyyy or yyyy/mm/dd.
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{4})$"));
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    const QString d = date.trimmed();
    if (const auto m = mdy.match(d); m.hasMatch()) {
        // The groups here are month, day, year, so which 0 takes group 3 while 1 and 2 fit as they
        // are. From "04-15-2024" the month is "04", with its zero kept.
        return m.captured(which == 0 ? 3 : which);
    }
    if (const auto m = ymd.match(d); m.hasMatch()) {
        // The groups are already in the order year, month, day, only counted from 1.
        return m.captured(which + 1);
    }
    // A date in neither form gives an empty field; the patterns check digits only, not whether the
    // day exists.
    return QString();
}

QFont itemFont(const Item& item) {
    QFont font(item.mincho ? fonts::kMincho : fonts::kGothic);
    // A size in pixels keeps the text independent of the image's resolution setting.
    font.setPixelSize(item.size);
    font.setBold(item.bold);
    return font;
}

void drawText(QPainter& p, const Item& item, const QString& text) {
    QFont font = itemFont(item);
    QFontMetricsF metrics(font);
    qreal width = metrics.horizontalAdvance(text);
    if (item.fit > 0 && width > item.fit) {
        // Squeeze a long name into its place, as ticket printers do.
        const int stretch = std::max(1, static_cast<int>(100.0 * item.fit / width));
        font.setStretch(stretch);
        metrics = QFontMetricsF(font);
        // The squeezed font may still measure a little wider than asked, so alignment counts with
        // no more than fit.
        width = std::min<qreal>(metrics.horizontalAdvance(text), item.fit);
    }
    qreal left = item.x;
    // x is the left edge, the middle or the right edge of the text. With x 200 and a width of 80
    // the text starts at 200, 160 or 120.
    if (item.align == Align::Center) {
        left -= width / 2;
    } else if (item.align == Align::Right) {
        left -= width;
    }
    p.setFont(font);
    // drawText takes the baseline, while y is the top of the text, hence the added ascent.
    p.drawText(QPointF(left, item.y + metrics.ascent()), text);
}

void drawBarCode(QPainter& p, const Item& item, const QString& text) {
    const std::vector<int> pattern = barPattern(text);
    int modules = 0;
    for (int m : pattern) {
        modules += m;
    }
    // A text without digits has no pattern; leaving here also avoids dividing by zero.
    if (modules == 0) {
        return;
    }
    const qreal unit = static_cast<qreal>(item.w) / modules;
    int at = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Even entries are bars and odd ones the gaps between them, which are left unpainted.
        if (i % 2 == 0) {
            // Both edges are rounded from the running module count. Adding up rounded widths
            // instead would let the error grow and the code miss its width. A bar is at least one
            // pixel wide, so that none vanishes in a narrow item.
            const int x0 = item.x + qRound(at * unit);
            const int x1 = item.x + qRound((at + pattern[i]) * unit);
            p.fillRect(QRect(x0, item.y, std::max(1, x1 - x0), item.h), Qt::black);
        }
        at += pattern[i];
    }
}

} // namespace

int32_t Info::at(int offset) const {
    // Offsets count bytes and each field takes four, so offset 8 is the third field. An offset
    // between fields or outside the record reads as 0.
    if (offset < 0 || offset % 4 != 0 || offset / 4 >= kFields) {
        return 0;
    }
    return fields[static_cast<size_t>(offset / 4)];
}

void Info::set(int offset, int32_t value) {
    // An offset that at would not accept is ignored.
    if (offset >= 0 && offset % 4 == 0 && offset / 4 < kFields) {
        fields[static_cast<size_t>(offset / 4)] = value;
    }
}

QByteArray Info::bytes() const {
    QByteArray out(kFields * 4, '\0');
    for (int i = 0; i < kFields; ++i) {
        // Field i goes to byte 4 * i, least significant byte first on every machine.
        qToLittleEndian(fields[static_cast<size_t>(i)], out.data() + 4 * i);
    }
    return out;
}

std::optional<Plugin> parse(const QByteArray& bytes) {
    // A zero byte marks a binary file, and both tests come before any decoding work.
    if (bytes.size() > kMaxFileBytes || bytes.contains('\0')) {
        return std::nullopt;
    }
    const QStringList lines = decodeText(bytes).split(QLatin1Char('\n'));
    if (lines.size() > kMaxLines) {
        return std::nullopt;
    }
    Plugin plugin;
    QString section;
    bool header = false;
    bool version = false;
    bool width = false;
    bool height = false;
    QStringList notes;
    for (QString line : lines) {
        // Lines are split at the line feed alone. Notes and item texts are kept untrimmed, so a
        // carriage return left here would end up in them.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (!header) {
            if (trimmed.isEmpty()) {
                continue;
            }
            if (trimmed.compare(kHeader, Qt::CaseInsensitive) != 0) {
                return std::nullopt; // not a plug-in at all
            }
            header = true;
            section = kHeader.toLower();
            continue;
        }
        // Tested before the notes, so a line in brackets ends the notes and cannot be part of
        // them.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.toLower();
            continue;
        }
        // Must come before the test for blank lines and comments, because in the notes such lines
        // are content.
        if (section == QLatin1String("[notes]")) {
            notes << line;
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // Handled before the search for an equals sign, so a company name may contain one. The
        // order of the lines gives the number by which a ticket names its company.
        if (section == QLatin1String("[companies]")) {
            if (plugin.companies.size() >= kMaxCompanies || trimmed.size() > kMaxTextChars) {
                return std::nullopt;
            }
            plugin.companies << trimmed;
            continue;
        }
        // Only the first equals sign separates, so the value may hold more of them. This also
        // applies in sections with unknown names, whose keys are otherwise ignored.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            return std::nullopt; // neither a section nor a key: a damaged file
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (section == kHeader.toLower()) {
            if (key.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0) {
                // A file that declares a version above kFormatVersion is refused as a whole rather
                // than read in part.
                const auto v = number(value, 1, kFormatVersion);
                if (!v) {
                    return std::nullopt;
                }
                plugin.info.set(Info::kFormat, *v);
                version = true;
            } else if (key.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
                plugin.name = value.trimmed().left(kMaxTextChars);
            }
        } else if (section == QLatin1String("[info]")) {
            if (!infoOf(key, value, plugin.info, width, height)) {
                return std::nullopt;
            }
        } else if (section == QLatin1String("[draw]")) {
            bool unknown = false;
            std::optional<Item> item = itemOf(key, value, unknown);
            // A malformed item rejects the file, while one of an unknown kind is passed over.
            if (!item && !unknown) {
                return std::nullopt;
            }
            if (item) {
                if (static_cast<int>(plugin.items.size()) >= kMaxDrawItems) {
                    return std::nullopt;
                }
                plugin.items.push_back(std::move(*item));
            }
        }
    }
    // The version and both sides are required; everything else may be missing and keeps its
    // initial value.
    if (!header || !version || !width || !height) {
        return std::nullopt;
    }
    // Blank lines are dropped at both ends of the notes, while those in between stay.
    while (!notes.isEmpty() && notes.constLast().trimmed().isEmpty()) {
        notes.removeLast();
    }
    while (!notes.isEmpty() && notes.constFirst().trimmed().isEmpty()) {
        notes.removeFirst();
    }
    plugin.notes = notes.join(QStringLiteral("\r\n"));
    // The length includes the two characters of each line break added by the join.
    if (plugin.notes.size() > kMaxNotesChars) {
        return std::nullopt;
    }
    // Taken from the list itself, as no key of the file sets it, so the count in the record agrees
    // with the names.
    plugin.info.set(Info::kCompanies, static_cast<int32_t>(plugin.companies.size()));
    return plugin;
}

std::optional<Plugin> load(const QString& path) {
    // Only a regular file: a device or a pipe could hand out bytes forever or
    // block the panel.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte more than allowed tells a too-large file from a full one.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // A failed read hands over no bytes, which parse refuses for want of a header.
    return parse(bytes);
}

// Works in one pass from left to right. Inserted values are not searched again, so a stop name
// that contains "{date}" is printed as it stands.
QString expand(const QString& text, const Plugin& plugin, const Ticket& ticket) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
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
            // A company number outside the list gives empty text, and the placeholder still
            // disappears.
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
            // Only the brace is then copied and the search goes on right behind it, so in
            // "{x{stop}" the inner placeholder is still filled.
            known = false;
        }
        if (known) {
            out += value;
            i = close + 1;
        } else {
            out += c; // a brace that opens no placeholder stays as written
            ++i;
        }
    }
    return out;
}

// Returns widths that alternate between bar and gap, beginning and ending with a bar. "5" is 0101
// in bits and gives 1111, then 11 21 11 21, then 211: 15 entries, 18 modules wide.
std::vector<int> barPattern(const QString& text) {
    std::vector<int> pattern;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            continue;
        }
        if (pattern.empty()) {
            // Added with the first digit only, so a text without digits gives an empty pattern and
            // no bare marks.
            pattern = {kNarrow, kNarrow, kNarrow, kNarrow}; // start mark
        }
        const int digit = c.unicode() - '0';
        // The highest bit comes first; each bit is a bar, wide for 1, followed by a narrow gap.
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
    // Items may reach past the ticket's sides; the clip keeps them from painting on the rest of a
    // larger image.
    p.setClipRect(QRect(0, 0, plugin.info.at(Info::kWidth), plugin.info.at(Info::kHeight)));
    // Lines and bars keep hard edges, and only text is smoothed.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Items are painted in file order, so a later one covers an earlier one.
    for (const Item& item : plugin.items) {
        switch (item.kind) {
        case Item::Kind::Text:
            p.setPen(Qt::black);
            drawText(p, item, expand(item.text, plugin, ticket));
            break;
        case Item::Kind::Fixed:
            p.setPen(Qt::black);
            // Unlike the text kind, this prints braces as written, without filling placeholders.
            drawText(p, item, item.text);
            break;
        case Item::Kind::Line:
            p.setPen(QPen(Qt::black, item.size, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(item.x, item.y, item.w, item.h);
            break;
        case Item::Kind::Rect:
            // Filling takes precedence, and the pen width is then ignored.
            if (item.fill) {
                p.fillRect(QRect(item.x, item.y, item.w, item.h), Qt::black);
            } else if (item.size > 0) {
                p.setPen(QPen(Qt::black, item.size, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                p.setBrush(Qt::NoBrush);
                // An outline drawn with a pen of 1 covers one pixel more than the rectangle's
                // width and height, so 1 is taken off: a width of 10 then covers 10 pixels.
                p.drawRect(QRect(item.x, item.y, std::max(0, item.w - 1), std::max(0, item.h - 1)));
            }
            break;
        case Item::Kind::BarCode:
            drawBarCode(p, item, expand(item.text, plugin, ticket));
            break;
        }
    }
}

} // namespace TicketPlugin
