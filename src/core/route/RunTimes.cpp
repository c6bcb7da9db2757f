/*
 * Converts a trip's timetable between CSV bytes and a Table of seconds from midnight. read()
 * fetches the bytes and hands them to parse(), which checks the header and feeds the other
 * non-blank lines to a Reader; that adds stops and findings to the shared Read. Parsing ends at
 * the first bad row, and ends() runs only when the rows have passed. In the other direction,
 * write() commits the text of toCsv() through a FileSet.
 */
#include "core/route/RunTimes.h"

#include "core/platform/RegularFile.h"
#include "core/route/FareTable.h"

#include <QCoreApplication>
#include <QList>

namespace RunTimes {

namespace {

using platform::Severity;

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

/// The words of the messages, in the user's language (translations/ja/).
/// Named in full where used: lupdate finds it so from any scope.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(RunTimes)
};

// Takes only ASCII digits and refuses empty text, so toInt() on a short field that passed cannot
// fail.
bool allDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return !text.isEmpty();
}

/// Reads the lines of a table and tells what is wrong with them, each at its
/// line.
class Reader {
public:
    Reader(Read& out, const QString& file) : m_out(out), m_file(file) {}

    void error(int line, const QString& field, const QString& message) {
        platform::Finding f = platform::finding(Severity::Error, message, line, field);
        f.file = m_file;
        m_out.findings.push_back(f);
    }

    /// A time field: kNoTime when empty; false (told) when it is no time.
    bool time(int line, const char* field, QStringView text, int& seconds) {
        if (text.isEmpty()) {
            seconds = kNoTime;
            return true;
        }
        seconds = secondsOf(text);
        if (seconds == kNoTime) {
            error(line, QLatin1String(field),
                  RunTimes::Words::tr("\"%1\" is no time; times are HH:MM:SS, the hours up to %2")
                      .arg(text.toString())
                      .arg(kMaxHours));
            return false;
        }
        return true;
    }

    // Appends the stop only after every check has passed; a failed check reports and returns, so
    // stops and m_lines stay in step.
    void row(int line, QStringView text) {
        const QList<QStringView> fields = text.split(u',');
        if (fields.size() != 3) {
            error(line, QString(),
                  RunTimes::Words::tr("%1 fields where stop, arrival and departure are 3")
                      .arg(fields.size()));
            return;
        }
        const QStringView stopText = fields[0].trimmed();
        const int expected = static_cast<int>(m_out.stops.size()) + 1;
        // The number must be the count of accepted rows plus one, so a skipped, repeated or
        // swapped row fails here. The limit of three digits keeps toInt() in range; 002 still
        // passes as 2.
        if (!allDigits(stopText) || stopText.size() > 3 || stopText.toInt() != expected) {
            error(line, QStringLiteral("stop"),
                  RunTimes::Words::tr(
                      "stop \"%1\" where stop %2 comes; every row of the fare file is listed "
                      "once, in order, from 1")
                      .arg(stopText.toString())
                      .arg(expected));
            return;
        }
        if (expected > RouteData::kFareRows) {
            error(line, QStringLiteral("stop"),
                  RunTimes::Words::tr("more stops than a fare file holds (%1)")
                      .arg(RouteData::kFareRows));
            return;
        }
        Stop stop;
        stop.stop = expected;
        // The || skips the departure once the arrival is wrong, so the row gives one finding.
        if (!time(line, "arrival", fields[1].trimmed(), stop.arrival) ||
            !time(line, "departure", fields[2].trimmed(), stop.departure)) {
            return;
        }
        // The row's earliest time: the arrival, or the departure when the arrival is empty;
        // kNoTime when both are.
        const int first = stop.arrival != kNoTime ? stop.arrival : stop.departure;
        if (stop.arrival != kNoTime && stop.departure != kNoTime && stop.departure < stop.arrival) {
            error(line, QStringLiteral("departure"),
                  RunTimes::Words::tr("departure %1 is before the arrival %2")
                      .arg(timeText(stop.departure), timeText(stop.arrival)));
            return;
        }
        // Equal times pass. After a stop left at 08:03:30, an arrival at 08:03:30 is accepted and
        // one at 08:03:29 is refused.
        if (first != kNoTime && first < m_lastTime) {
            error(line,
                  stop.arrival != kNoTime ? QStringLiteral("arrival") : QStringLiteral("departure"),
                  RunTimes::Words::tr("%1 is before %2 of an earlier stop; times never go back")
                      .arg(timeText(first), timeText(m_lastTime)));
            return;
        }
        // A stop without times leaves m_lastTime alone, so the next timed stop is still compared
        // with the last known time.
        if (first != kNoTime) {
            m_lastTime = stop.departure != kNoTime ? stop.departure : stop.arrival;
        }
        m_lines.push_back(line);
        m_out.stops.push_back(stop);
    }

    /// The first and the last stop need a time: the run begins and ends there.
    void ends() {
        const auto timed = [](const Stop& s) {
            return s.arrival != kNoTime || s.departure != kNoTime;
        };
        // front() and back() below need at least one stop.
        if (m_out.stops.empty()) {
            error(0, QString(), RunTimes::Words::tr("no stop is listed"));
            return;
        }
        if (!timed(m_out.stops.front())) {
            error(m_lines.front(), QString(), RunTimes::Words::tr("the first stop has no time"));
        }
        if (!timed(m_out.stops.back())) {
            error(m_lines.back(), QString(), RunTimes::Words::tr("the last stop has no time"));
        }
    }

private:
    Read& m_out;
    QString m_file;
    // Starts at midnight, the smallest time secondsOf() can give, so the first timed row is never
    // refused for its order.
    int m_lastTime = 0;
    // The file line of each stop, parallel to m_out.stops; the header and blank lines make it
    // differ from the stop number.
    std::vector<int> m_lines;
};

} // namespace

QString fileName(const QString& routeNumber) {
    return routeNumber + QStringLiteral("run.csv");
}

// Hours may have one digit, minutes and seconds need two. For example, 24:10:00 gives 24 * 3600 +
// 10 * 60 + 0 = 87000.
int secondsOf(QStringView text) {
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() != 3 || parts[0].size() > 2 || parts[1].size() != 2 || parts[2].size() != 2 ||
        !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2])) {
        return kNoTime;
    }
    const int h = parts[0].toInt();
    const int m = parts[1].toInt();
    const int s = parts[2].toInt();
    // These limits keep the result between 0 and 172799, so a valid time never equals kNoTime.
    if (h > kMaxHours || m >= 60 || s >= 60) {
        return kNoTime;
    }
    return h * kSecondsPerHour + m * kSecondsPerMinute + s;
}

QString timeText(int seconds) {
    // kNoTime becomes an empty field, which Reader::time() turns back into kNoTime.
    if (seconds < 0) {
        return QString();
    }
    // 87000 gives 24 hours, 1450 % 60 = 10 minutes and 0 seconds; the hours do not wrap at a day.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / kSecondsPerHour, 2, 10, QLatin1Char('0'))
        .arg(seconds / kSecondsPerMinute % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % kSecondsPerMinute, 2, 10, QLatin1Char('0'));
}

Read parse(QByteArrayView bytes, const QString& file) {
    Read out;
    Reader reader(out, file);
    QByteArrayView body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        body = body.sliced(3); // a spreadsheet's byte order mark
    }
    const QString text = QString::fromUtf8(body);
    // fromUtf8() puts this character in place of invalid bytes. A file that really contains it is
    // refused as well.
    if (text.contains(QChar::ReplacementCharacter)) {
        reader.error(0, QString(), RunTimes::Words::tr("the file is not UTF-8 text"));
        return out;
    }
    // The views point into text, which must outlive the loop.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    bool header = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        QStringView l = lines[i];
        if (l.endsWith(u'\r')) {
            l.chop(1);
        }
        // Blank lines are skipped but still counted, so reported line numbers match the file.
        if (l.trimmed().isEmpty()) {
            continue;
        }
        if (!header) {
            if (l.trimmed() != QLatin1String(kHeader)) {
                reader.error(line, QString(),
                             RunTimes::Words::tr("the first line is \"%1\", not the header \"%2\"")
                                 .arg(l.toString(), QLatin1String(kHeader)));
                return out;
            }
            header = true;
            continue;
        }
        reader.row(line, l);
        if (!out.ok()) {
            break; // the lines after a wrong one would only repeat it
        }
    }
    if (!header) {
        reader.error(0, QString(),
                     RunTimes::Words::tr("the file is empty; it begins with the header \"%1\"")
                         .arg(QLatin1String(kHeader)));
    } else if (out.ok()) {
        reader.ends();
    }
    // Stops accepted before the error are dropped, so a caller never gets part of a timetable.
    if (!out.ok()) {
        out.stops.clear();
    }
    return out;
}

Read read(const QString& path) {
    const platform::FileBytes file = platform::readRegularFile(path, kMaxFileBytes);
    if (file.status != platform::FileRead::Ok) {
        Read out;
        platform::Finding f = platform::finding(
            Severity::Error, file.status == platform::FileRead::Missing
                                 ? RunTimes::Words::tr("the file is missing")
                                 : RunTimes::Words::tr("the file cannot be read"));
        f.file = path;
        out.findings.push_back(f);
        return out;
    }
    // A file cut off between two rows could pass for a shorter timetable, so it is refused before
    // parsing.
    if (file.truncated) {
        Read out;
        platform::Finding f = platform::finding(
            Severity::Error,
            RunTimes::Words::tr("the file is larger than %1 bytes").arg(kMaxFileBytes));
        f.file = path;
        out.findings.push_back(f);
        return out;
    }
    return parse(file.bytes, path);
}

// Writes numbers and times as given; the rules on order are applied only when parse() reads the
// text back.
QByteArray toCsv(const Table& stops) {
    QByteArray out = QByteArray(kHeader) + '\n';
    for (const Stop& s : stops) {
        out += QByteArray::number(s.stop) + ',' + timeText(s.arrival).toLatin1() + ',' +
               timeText(s.departure).toLatin1() + '\n';
    }
    return out;
}

platform::WriteResult write(const QString& path, const Table& stops) {
    platform::FileSet file;
    file.add(path, toCsv(stops));
    return file.commit();
}

} // namespace RunTimes
