#pragma once

#include "core/gtfs/GtfsFeed.h"
#include "core/platform/Findings.h"
#include "core/route/FareTable.h"
#include "core/route/Route.h"
#include "core/route/RunTimes.h"
#include "core/unit/UnitModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

/// A route of a GTFS-JP feed turned into the simulator's files: the fare file
/// (stops in the order of travel, fares by origin and destination zone), the
/// announcement list and the readings of the stop names for the speech.
namespace Gtfs {

/// One stop order of a route in one direction and the trips that run it.
struct Pattern {
    QString id;          ///< jp_pattern_id, or the first trip's trip_id when the feed has none
    int direction = -1;  ///< direction_id, -1 when the trips give none
    int trips = 0;       ///< trips that run this order
    QStringList stopIds; ///< in the order of travel
    QString firstName;
    QString lastName;
    /// By stop, from the pattern's first trip: pickup_type 1 (nobody boards
    /// there) and drop_off_type 1 (nobody alights there).
    std::vector<bool> noPickup;
    std::vector<bool> noDropOff;
    QStringList tripIds; ///< the trips that run it, in the order of trips.txt
};

struct RouteSummary {
    QString id;
    QString shortName;
    QString longName;
    std::vector<Pattern> patterns; ///< by direction, then most trips first
};

struct Listing {
    bool ok = false;
    std::vector<RouteSummary> routes;
    /// What the reading of the feed found; the file is the feed's own
    /// ("stop_times.txt"), empty for the feed itself. Not ok: the last is the
    /// error that ended the reading.
    platform::Findings findings;
};

/// "direction 0", or "no direction_id" for -1.
QString directionText(int direction);

/// Every route of the feed with its directions, patterns and stop counts.
Listing list(const QString& feedPath, const Limits& limits = {});

struct Options {
    QString route;        ///< route_id
    int direction = -1;   ///< 0 or 1; -1: direction 0 when the route runs it
    QString pattern;      ///< jp_pattern_id; empty: the pattern most trips run
    int routeNumber = -1; ///< the files' route number; -1: the route's short name
    /// Where the files go: a route without routeNumber whose short name is no
    /// number takes the first route number free there.
    QString folder;
    /// "FROM-TO": only that part of the stop order, each end a position from 1
    /// or a stop_id of the pattern; empty: every stop.
    QString stops;
    /// A pair no rule covers takes the fare of other poles of the same stop
    /// names (their zones), each cell so filled told.
    bool fareByStopName = false;
    /// trip_id whose times the timetable (Nrun.csv) takes, its pattern the
    /// import's; empty: the first trip of the pattern in trips.txt.
    QString trip;
};

/// The most stops a route may have: the rows of the fare table.
inline constexpr int kMaxStops = RouteData::kFareRows;
/// Fare cells of the panel: tickets above this have no cell.
inline constexpr int kFareCells = kModel417.fareCells;
/// Data columns of the information the import fills in.
inline constexpr int kSoundColumn = RouteData::kStepSoundColumn;
inline constexpr int kDistanceColumn = RouteData::kDistanceColumn;
/// Step sound classes of column 31.
inline constexpr int kOrdinaryStop = 1;
inline constexpr int kLastStop = 3;
/// Largest route number of the files (five digits, as the panel takes).
inline constexpr int kMaxRouteNumber = 99999;

/// One stop of the imported route.
struct ImportedStop {
    QString id;
    QString feedName; ///< stop_name as the feed writes it
    QString name;     ///< the name the files hold, in code page 932's nearest form
    QString zone;     ///< zone_id, the parent station's when the stop has none
    QString reading;  ///< ja-Hrkt reading, empty when the feed gives none
};

struct Imported {
    bool ok = false;
    /// Not ok because the options ask for what the feed lacks (a route,
    /// direction or pattern it does not have), not because the feed is faulty.
    bool wrongChoice = false;
    int routeNumber = -1;
    Pattern pattern;
    std::vector<ImportedStop> stops;
    std::vector<RouteData::FareRow> rows; ///< the fare file's records
    QByteArray tapeList;                  ///< <N>tp.csv, code page 932
    /// The readings of the stop names for the speech, name as the files
    /// hold it → ja-Hrkt reading, each name once, in the order of travel.
    std::vector<std::pair<QString, QString>> readings;
    QString routeId;
    /// Fare cells of the file (a boarding stop before the alighting one, up
    /// to the panel's cells), those no fare rule gives a fare (left 0), and
    /// those no passenger rides (pickup_type or drop_off_type 1, left 0).
    int fareCells = 0;
    int cellsWithoutFare = 0;
    int cellsNotRidden = 0;
    /// The times of one trip at the imported stops, for the automatic run
    /// (Nrun.csv); empty when the feed's times of that trip cannot make one.
    RunTimes::Table runTimes;
    QString runTrip; ///< the trip they are of
    /// What the import found or changed, as for a listing.
    platform::Findings findings;
};

/// Reads the route of options from the feed (a folder or a zip).
Imported import(const QString& feedPath, const Options& options, const Limits& limits = {});

/// The smallest route number from 1 whose fare file and list (names matched
/// without regard to case) folder lacks; -1 when every one is taken. An
/// empty folder name takes none.
int firstFreeRouteNumber(const QString& folder);

/// The names of the files of route number n: N.hy3, Ntp.csv.
QString fareFileName(int n);
QString tapeFileName(int n);

/// Writes the imported files into folder (made when missing), every one or
/// none, as one set of the project's writer (platform::FileSet): a failure
/// keeps every old file, and a kill part way is finished or undone by the
/// next write into the folder.
/// The readings join the folder's readings file of the announcements
/// (readings.csv), which keeps the lines of other routes and the operator's
/// own. The names written go to written; error says which file failed and
/// why; notes gets what the writing kept as it found it ("PATH: warning:
/// ..."), as a readings file cut inside a character.
bool write(const Imported& imported, const QString& folder, QStringList* written, QString* error,
           QStringList* notes = nullptr);

/// The text in the nearest form code page 932 holds: characters it lacks are
/// replaced by a usual form (𠮷 by 吉) or left out; each change is described
/// in changes.
QString nearestCp932(const QString& text, QStringList* changes);

} // namespace Gtfs
