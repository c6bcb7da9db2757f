#pragma once

#include "core/platform/Findings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QImage;

/// Ticket plug-ins (*.4SP): text files that describe a numbered ticket, its
/// size, what it can print, notes for the operator, company-name variants and
/// what to draw where. The companion library reads them with this parser and
/// draws them with its own code; nothing in a plug-in is ever run, and no file
/// but the plug-in itself is ever read.
///
/// The file is UTF-8 (a BOM is allowed). A file that says "Encoding=CP932"
/// (or "Shift_JIS") in its header section is read as CP932, and so is a file
/// without such a line whose bytes are not valid UTF-8. Lines are
/// "Key=Value"; blank lines and lines starting with ';' or '#' are skipped;
/// unknown sections and keys are ignored. A line starting with '[' is a
/// section line wherever it stands (among notes and companies too) and must
/// be a name in brackets, or the file is no plug-in.
///
///     [417 Ticket Plugin]          first line: what the file is
///     Version=1                    format version; newer ones are refused
///     [Info]                       the information record
///     Width=220  Height=93         required, 1..1024 pixels
///     Date=1 Time=1 Route=1 StopName=1 BarCode=1
///     BarCodeCount=1 RouteMax=999 BarCodeMethod=1 StopFirst=1 StopLast=99
///     [Notes]                      every line verbatim, up to the next section
///     [Companies]                  one company-name variant a line
///     [Draw]                       items drawn in order, black on white:
///     Text=x,y,size,align,font,fit,text      text with {placeholders}
///     Fixed=x,y,size,align,font,fit,text     text drawn as written
///     Line=x1,y1,x2,y2,width
///     Rect=x,y,w,h,width[,fill]
///     BarCode=x,y,w,h,text                   bars for the digits of text
///
/// align is left, center or right (x is that edge or the middle); y is the top
/// of the text; font is gothic or mincho, "+bold" for bold; fit is the widest
/// the text may be (it is squeezed to fit), 0 for no limit. Placeholders:
/// {stop} {date} {time} {route} {ticket} {row} {company}, and {year} {month}
/// {day} taken from the date whether it came as mm-dd-yyyy or yyyy/mm/dd.
namespace TicketPlugin {

/// Largest plug-in file read; a larger file is no plug-in.
constexpr qint64 kMaxFileBytes = 64 * 1024;
/// Largest ticket side in pixels.
constexpr int32_t kMaxSide = 1024;
/// Limits of the lists a plug-in may hold.
constexpr int kMaxDrawItems = 256;
constexpr int kMaxCompanies = 64;
constexpr int kMaxNotesChars = 4096;
constexpr int kMaxTextChars = 256;
/// Largest value of any other number of the record (route range, counts).
constexpr int32_t kMaxNumber = 99999;
/// Coordinates and sizes of drawing items stay within this much.
constexpr int32_t kMaxCoordinate = 4 * kMaxSide;
constexpr int32_t kMaxFontPx = 256;
constexpr int32_t kMaxPenPx = 64;
/// The format version this code reads.
constexpr int32_t kFormatVersion = 1;

/// The 56-byte information record: fourteen 32-bit integers, addressed by
/// their byte offset as the record's users name them.
struct Info {
    static constexpr int kFields = 14;
    static constexpr int kFormat = 0; ///< the plug-in's format version
    static constexpr int kWidth = 4;
    static constexpr int kHeight = 8;
    static constexpr int kDate = 12;
    static constexpr int kTime = 16;
    static constexpr int kRoute = 20;
    static constexpr int kStopName = 24;
    static constexpr int kBarCode = 28;
    static constexpr int kBarCodeCount = 32;
    static constexpr int kRouteMax = 36;
    static constexpr int kBarCodeMethod = 40;
    static constexpr int kStopFirst = 44;
    static constexpr int kStopLast = 48;
    static constexpr int kCompanies = 52;

    std::array<int32_t, kFields> fields{};

    /// The field at byte offset (a multiple of 4 below 56); 0 elsewhere.
    int32_t at(int offset) const;
    void set(int offset, int32_t value);
    /// The record as the library hands it over: little-endian bytes.
    QByteArray bytes() const;
};

enum class Align { Left, Center, Right };

/// One thing to draw.
struct Item {
    enum class Kind { Text, Fixed, Line, Rect, BarCode };
    Kind kind = Kind::Text;
    int32_t x = 0, y = 0, w = 0, h = 0; ///< Line: x, y to w, h
    int32_t size = 0;                   ///< font pixels, or pen width
    Align align = Align::Left;
    bool mincho = false;
    bool bold = false;
    bool fill = false;
    int32_t fit = 0;
    QString text;
};

/// A plug-in as read from its file.
struct Plugin {
    Info info;
    QString name;
    QString notes;
    QStringList companies;
    std::vector<Item> items;
};

/// The data of one ticket, as the row display hands it over.
struct Ticket {
    QString stopName;
    QString date;
    QString time;
    int32_t route = 0;
    int16_t ticketNo = 0;
    int16_t row = 0;
    int16_t company = -1; ///< index into the company names, -1 for none
};

/// Most characters of one text or bar code after its placeholders are
/// filled in; the rest is not drawn.
constexpr int kMaxExpandedChars = 1024;
/// Most characters of text that one drawing draws, all items together;
/// the items after that are left out. Keeps every drawing well under a frame.
constexpr int kMaxDrawnChars = 4096;
/// Most bars that one drawing draws, all bar codes together.
constexpr int kMaxDrawnBars = 4096;

/// The plug-in in bytes, or nothing when they are no valid plug-in; then
/// findings (when given) gets why, as an error with the line (0 for the file
/// as a whole) and the key or the field of a drawing item where it shows.
std::optional<Plugin> parse(const QByteArray& bytes, platform::Findings* findings = nullptr);

/// The plug-in in the file at path: read once, at most kMaxFileBytes. The
/// findings name path as their file.
std::optional<Plugin> load(const QString& path, platform::Findings* findings = nullptr);

/// text with its placeholders filled from ticket, at most limit characters.
QString expand(const QString& text, const Plugin& plugin, const Ticket& ticket,
               int limit = kMaxExpandedChars);

/// The bar widths (in modules, bar and gap alternating, starting with a bar)
/// that stand for the digits of text: a start mark, four bars a digit (a wide
/// bar for a set bit, most significant first), a stop mark. Other characters
/// are skipped, and so are the digits that would make the pattern wider than
/// maxModules.
std::vector<int> barPattern(const QString& text, int maxModules = 4 * kMaxSide);

/// Draws the ticket onto image, within the plug-in's size and the image.
/// A bar code is never wider than the ticket at one pixel a module, and no
/// drawing draws more than kMaxDrawnChars characters and kMaxDrawnBars bars.
void draw(const Plugin& plugin, QImage& image, const Ticket& ticket);

} // namespace TicketPlugin
