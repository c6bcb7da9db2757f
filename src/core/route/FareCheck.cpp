/*
 * Checks the rows of a parsed fare file and adds what it finds to the parser's own findings. check
 * hands each row's name, ticket number and data columns to a Checker, which appends to the list
 * that check returns. The Checker remembers ticket numbers and counts fares across rows, so rows
 * must come in order and finish must follow the last one.
 */
#include "core/route/FareCheck.h"

#include "core/strip/StripLayout.h"
#include "core/text/Cp932.h"
#include "core/unit/UnitModel.h"

#include <QCoreApplication>
#include <QStringList>
#include <unordered_map>

namespace FareCheck {

namespace {

/// The words of the messages, in the user's language (translations/ja/).
struct Words {
    Q_DECLARE_TR_FUNCTIONS(FareCheck)
};

using platform::Finding;
using platform::Findings;
using platform::Severity;

constexpr int kWidest = 999; // the widest number of kCellDigits digits
/// Data column i up to this is the fare of fare cell i.
constexpr int kFareColumns = kModel417.fareCells;
constexpr int kFirstValueColumn = 3;
const QString kLateNight = QStringLiteral("深夜料金");

QString num(qint64 v) {
    return QString::number(v);
}

/// What a cell of kCellDigits digits shows of v: its last characters.
QString shown(int v) {
    // With three digits, 1998 is shown as 998.
    return num(v).right(kCellDigits);
}

class Checker {
public:
    explicit Checker(Findings& out) : out_(out) {}

    void add(Severity s, int row, int column, const QString& text) {
        out_.push_back(at(s, row, column, text));
    }

    // Builds a finding without adding it, which lets fare hold one back until finish.
    static Finding at(Severity s, int row, int column, const QString& text) {
        return platform::finding(s, text, row, num(column));
    }

    void ticket(int r, int16_t ticket) {
        // emplace leaves an existing entry alone, so a third row with the same number is also
        // reported against the first row that had it. A duplicate gets only that error, not the
        // row number one as well: tickets 1, 1, 3 give one error, at row 2.
        const auto [it, first] = tickets_.emplace(ticket, r);
        if (!first) {
            add(Severity::Error, r, 2,
                Words::tr("ticket number %1 is also that of row %2; each stop issues its own "
                          "ticket")
                    .arg(num(ticket), num(it->second)));
        } else if (ticket != r) {
            add(Severity::Error, r, 2,
                Words::tr("ticket number %1 is not the row number %2; fare cell i shows the "
                          "fare of ticket i, the ticket of row i")
                    .arg(num(ticket), num(r)));
        }
    }

    // Index i counts data columns from 1, so i = 1 is file column 3. A value of -1 passes without
    // a finding. The doubling test comes after the width test, so a fare gets one or the other:
    // 499 doubles to 998 and fits, 500 doubles to 1000 and does not, and 1000 is already an error
    // by itself.
    void fare(int r, int i, int v) {
        const int column = i + kFirstValueColumn - 1;
        if (v < -1) {
            add(Severity::Error, r, column,
                Words::tr("fare %1 is negative; -1 is the only negative value a fare cell "
                          "reads (as a zero or as -1, by its zero mode)")
                    .arg(v));
        } else if (v > kWidest) {
            add(Severity::Error, r, column,
                Words::tr("fare %1 is wider than the %2-digit fare cell, which shows %3")
                    .arg(num(v), num(kCellDigits), shown(v)));
        } else if (v != -1 && 2 * v > kWidest) {
            // One fact of the whole route: told once, at the first such fare.
            if (doubledTooWide_++ == 0) {
                // The message stays empty here because it names the total count, which is known
                // only after the last row.
                firstDoubled_ = at(Severity::Warning, r, column, QString());
                firstFare_ = v;
            }
        }
    }

    // Uses the same limits as fare but gives warnings instead of errors, and has no doubling test,
    // since these columns lie past the fare cells.
    void information(int r, int i, int v) {
        const int column = i + kFirstValueColumn - 1;
        if (v < -1) {
            add(Severity::Warning, r, column,
                Words::tr("value %1 is negative; shown as an information digit it reads "
                          "as a minus sign and digits")
                    .arg(v));
        } else if (v > kWidest) {
            add(Severity::Warning, r, column,
                Words::tr("value %1 is wider than a %2-digit cell; shown as an information "
                          "digit it reads %3")
                    .arg(num(v), num(kCellDigits), shown(v)));
        }
    }

    /// The strip's own rule: the name's cells as it cuts them, and on the
    /// rows that get "次は" the two cells of the prefix before them.
    void name(int r, const QString& text, const QByteArray& bytes) {
        // The name is laid out without the prefix first. If it scrolls even so, that note is the
        // only one about scrolling; the layout with the prefix is tried only for a name that fits
        // alone.
        const strip::Layout plain = strip::layoutName(text, false).layout;
        if (plain.scrolls()) {
            add(Severity::Note, r, 1,
                Words::tr("the name takes %1 cells of the strip (%2 bytes), more than the %3 "
                          "it shows at once: it scrolls")
                    .arg(num(plain.cells), num(bytes.size()), num(strip::kStripWindowCells)));
        } else if (strip::prefixBeforeName(r) && strip::layoutName(text, true).layout.scrolls()) {
            add(Severity::Note, r, 1,
                Words::tr("the name takes %1 cells of the strip (%2 bytes): it scrolls when "
                          "\"次は\" stands before it, which leaves %3")
                    .arg(num(plain.cells), num(bytes.size()),
                         num(strip::kStripWindowCells - strip::kPrefixCells)));
        }
        const std::vector<uint16_t> codes = cp932::alternateCodes(bytes);
        if (!codes.empty()) {
            QStringList hex;
            for (uint16_t c : codes) {
                // Pads to four digits with zeros, base 16; arg writes the letters in lower case,
                // hence toUpper.
                hex << QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
            }
            add(Severity::Note, r, 1,
                Words::tr("the name holds code(s) %1, which code page 932 also has under "
                          "another code; tocsv writes each as \"\\\" and its four digits so "
                          "that fromcsv gives the same bytes back")
                    .arg(hex.join(QStringLiteral(", "))));
        }
    }

    /// The warning for the fares that "深夜料金" makes too wide, if any.
    void finish() {
        // Without such a fare firstDoubled_ was never filled, so nothing may be added.
        if (doubledTooWide_ == 0) {
            return;
        }
        const int v = firstFare_;
        // All values go into one arg call, so text put in for one marker is not searched for the
        // next. If the first such fare is 600, the message gives 1200 as its double and 200 as
        // what the cell shows; the last number is 999 / 2 + 1 = 500, the smallest fare that
        // doubles past the cell.
        firstDoubled_.message =
            Words::tr("fare %1 doubles to %2 with \"%3\" on, wider than the %4-digit fare "
                      "cell, which then shows %5; %6 fare(s) in all are %7 or more and do so")
                .arg(num(v), num(2 * v), kLateNight, num(kCellDigits), shown(2 * v),
                     num(doubledTooWide_), num(kWidest / 2 + 1));
        // Stands last in the list, though it carries the row and column of the first such fare.
        out_.push_back(firstDoubled_);
    }

private:
    // Held by reference: the list must outlive the Checker.
    Findings& out_;
    Finding firstDoubled_;
    int firstFare_ = 0;
    int doubledTooWide_ = 0;
    std::unordered_map<int, int> tickets_; // ticket number -> first row
};

} // namespace

QString columnName(int column) {
    if (column == 1) {
        return Words::tr("stop name");
    }
    if (column == 2) {
        return Words::tr("ticket number");
    }
    // Data columns are named from c1, so column 3 gives c1, the reverse of the sum in fare and
    // information.
    return QStringLiteral("c%1").arg(column - 2);
}

Findings check(const FareFile::Parsed& parsed) {
    Findings out = parsed.findings;
    // Has to run before the Checker adds anything, or the Checker's own warnings would get this
    // ending too.
    for (Finding& f : out) {
        // The loader warns only of what it reads past (the bytes after the
        // counted records), and tocsv, reading as it does, leaves that out.
        if (f.severity == Severity::Warning) {
            f.message += Words::tr("; tocsv leaves them out");
        }
    }
    Checker checker(out);
    for (std::size_t k = 0; k < parsed.records.size(); ++k) {
        // Findings and ticket numbers count rows from 1, the vectors from 0.
        const int r = static_cast<int>(k + 1);
        const RouteData::FareRow& row = parsed.records[k];
        // The list of raw names may be shorter than the records; such a row skips the name check
        // but still gets the others.
        if (k < parsed.names.size()) {
            checker.name(r, row.StopName, parsed.names[k]);
        }
        checker.ticket(r, row.TicketNo);
        // Values is read from index 1, so that index i matches fare cell i.
        for (int i = 1; i <= RouteData::kDataColumns; ++i) {
            if (i <= kFareColumns) {
                checker.fare(r, i, row.Values[i]);
            } else {
                checker.information(r, i, row.Values[i]);
            }
        }
    }
    checker.finish();
    return out;
}

} // namespace FareCheck
