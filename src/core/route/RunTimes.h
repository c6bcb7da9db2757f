#pragma once

#include "core/platform/FileSet.h"
#include "core/platform/Findings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

/// The timetable of one trip of a route, which the automatic run can follow:
/// the file "Nrun.csv" beside the route's fare file N.hy3. UTF-8 text, one
/// header line "stop,arrival,departure", then one line per stop in the order
/// of travel:
///
///   stop,arrival,departure
///   1,,08:00:00
///   2,08:03:30,08:03:30
///   3,,
///   4,24:10:00,24:10:00
///
/// "stop" is the row of the stop in the fare file, from 1, every row once and
/// in order. Times are H:MM:SS or HH:MM:SS from the service day's midnight,
/// and may pass 24:00:00 for a trip that runs after midnight, as a GTFS feed
/// writes them. Either time may be empty, the other then standing for both;
/// a stop without either (one that is not a time point) is passed between its
/// neighbours' times. The first and the last stop need a time, and times
/// never go back.
namespace RunTimes {

/// One line of the file. A time is in seconds from midnight; kNoTime where
/// the file leaves it empty.
struct Stop {
    int stop = 0;
    int arrival = -1;
    int departure = -1;
    bool operator==(const Stop&) const = default;
};
using Table = std::vector<Stop>;

inline constexpr int kNoTime = -1;
inline constexpr char kHeader[] = "stop,arrival,departure";
/// The most a file is read of: far more than the longest route needs
/// (301 stops of about 30 bytes).
inline constexpr qsizetype kMaxFileBytes = 64 * 1024;
/// A time's hours go up to this, two days of service.
inline constexpr int kMaxHours = 47;

/// "31run.csv" for the route number text "31".
QString fileName(const QString& routeNumber);

/// The seconds of "H:MM:SS" or "HH:MM:SS"; kNoTime for any other text.
int secondsOf(QStringView text);
/// "HH:MM:SS" of seconds, the hours past 24 where they are.
QString timeText(int seconds);

/// What reading a file gave: the table when no finding is an error, else
/// empty.
struct Read {
    Table stops;
    platform::Findings findings;
    bool ok() const { return !platform::hasErrors(findings); }
};

/// The table of a file's bytes; file names the findings.
Read parse(QByteArrayView bytes, const QString& file = QString());
/// The file at path, read up to kMaxFileBytes (a longer one is refused).
Read read(const QString& path);

/// The text of a table, as parse() reads it back.
QByteArray toCsv(const Table& stops);
/// Writes the table to path through the project's writer: a failure keeps
/// the file that was there.
platform::WriteResult write(const QString& path, const Table& stops);

} // namespace RunTimes
