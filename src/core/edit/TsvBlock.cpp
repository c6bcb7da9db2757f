#include "core/edit/TsvBlock.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <optional>

namespace RouteEdit {

namespace {

constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kCr = QLatin1Char('\r');
constexpr QChar kLf = QLatin1Char('\n');
constexpr char16_t kMinusSign = 0x2212;
/// A cell longer than this is no number; its text is cut in the message.
constexpr qsizetype kShownChars = 20;

/// The cells of the text, row by row, before the numbers are read.
struct Cells {
    std::vector<QStringList> rows;
    /// Set when a quoted cell has no closing quote: the row and cell where it starts.
    int openRow = 0;
    int openColumn = 0;
};

Cells splitCells(const QString& text) {
    Cells out;
    QStringList row;
    QString cell;
    bool quoted = false;    // inside a quoted cell
    bool wasQuoted = false; // the current cell was quoted (what follows the quote is kept)
    bool cellStart = true;  // nothing of the current cell read yet
    const auto endCell = [&] {
        row << cell;
        cell.clear();
        wasQuoted = false;
        cellStart = true;
    };
    const auto endRow = [&] {
        endCell();
        out.rows.push_back(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == kQuote) {
                if (i + 1 < text.size() && text[i + 1] == kQuote) {
                    cell += kQuote;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == kQuote && cellStart) {
            quoted = true;
            wasQuoted = true;
            cellStart = false;
            out.openRow = static_cast<int>(out.rows.size()) + 1;
            out.openColumn = static_cast<int>(row.size()) + 1;
            continue;
        }
        if (c == kTab) {
            endCell();
        } else if (c == kCr || c == kLf) {
            if (c == kCr && i + 1 < text.size() && text[i + 1] == kLf) {
                ++i;
            }
            endRow();
        } else {
            cell += c;
            cellStart = false;
        }
    }
    if (quoted) {
        return out; // openRow and openColumn say where
    }
    out.openRow = 0;
    out.openColumn = 0;
    // The break after the last row ends it; only text after it is a row.
    if (!cellStart || wasQuoted || !row.isEmpty()) {
        endRow();
    }
    return out;
}

/// The cell as a 16-bit number; nullopt when it is none.
std::optional<int16_t> number(const QString& cell) {
    // NFKC turns full-width digits, signs and the full-width comma and full
    // stop into their ASCII forms; plain ASCII, the usual case, needs none.
    const bool ascii =
        std::all_of(cell.begin(), cell.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString t = (ascii ? cell : cell.normalized(QString::NormalizationForm_KC)).trimmed();
    t.replace(QChar(kMinusSign), QLatin1Char('-'));
    if (t.isEmpty()) {
        return int16_t{0};
    }
    static const QRegularExpression kForm(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.0*)?$"));
    const QRegularExpressionMatch m = kForm.match(t);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    QString digits = m.captured(2);
    digits.remove(QLatin1Char(','));
    // Leading zeros are no harm; a number too long for 64 bits is too large anyway.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) {
        digits.remove(0, 1);
    }
    if (digits.size() > 6) {
        return std::nullopt;
    }
    long v = digits.toLong();
    if (m.captured(1) == QLatin1String("-")) {
        v = -v;
    }
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(v);
}

QString shown(const QString& cell) {
    QString t = cell;
    t.replace(kTab, QLatin1Char(' ')).replace(kCr, QLatin1Char(' ')).replace(kLf, QLatin1Char(' '));
    if (t.size() > kShownChars) {
        t = t.left(kShownChars) + QStringLiteral("…");
    }
    return t;
}

} // namespace

TsvRead readTsv(const QString& text) {
    TsvRead out;
    const Cells cells = splitCells(text);
    if (cells.openRow != 0) {
        out.row = cells.openRow;
        out.column = cells.openColumn;
        out.error = QStringLiteral("%1 行目 %2 列目の「\"」で始まるセルが閉じていません")
                        .arg(out.row)
                        .arg(out.column);
        return out;
    }
    out.rows.reserve(cells.rows.size());
    for (std::size_t r = 0; r < cells.rows.size(); ++r) {
        const QStringList& row = cells.rows[r];
        std::vector<int16_t> values;
        values.reserve(static_cast<std::size_t>(row.size()));
        for (qsizetype c = 0; c < row.size(); ++c) {
            const std::optional<int16_t> v = number(row[c]);
            if (!v) {
                out.rows.clear();
                out.row = static_cast<int>(r) + 1;
                out.column = static_cast<int>(c) + 1;
                out.error =
                    QStringLiteral("%1 行目 %2 列目の「%3」は -32768 から 32767 までの整数と"
                                   "して読めません")
                        .arg(out.row)
                        .arg(out.column)
                        .arg(shown(row[c]));
                return out;
            }
            values.push_back(*v);
        }
        out.columns = std::max(out.columns, static_cast<int>(values.size()));
        out.rows.push_back(std::move(values));
    }
    out.ok = true;
    return out;
}

QString writeTsv(const NumberBlock& rows) {
    QString out;
    for (const std::vector<int16_t>& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                out += kTab;
            }
            out += QString::number(row[c]);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace RouteEdit
