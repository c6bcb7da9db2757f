/*
 * Turns one route of a GTFS feed into the files of a simulator folder: fare table, announcement
 * list, timetable and readings. list() reads every route into a Listing, import() builds one route
 * in memory, and write() alone puts files on the disk. Both reading paths fill one Reader, whose
 * tables refer to each other by index, so routes must be read before trips, stops and trips before
 * stop times, and stop times before patterns(). Helpers stop the work by throwing FeedError or
 * ChoiceError; list() and import() turn these into findings, beside the notes already collected.
 */
#include "core/gtfs/GtfsImport.h"

#include "core/announce/AnnouncementList.h"
#include "core/announce/Readings.h"
#include "core/platform/FileSet.h"
#include "core/route/FareFile.h"
#include "core/text/Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace Gtfs {

using platform::Finding;
using platform::Severity;

namespace {

/// The words of the messages, in the user's language (translations/ja/).
/// Called as Gtfs::Words::tr: lupdate reads no headers, and inside a member
/// of a class it has not seen it finds an unqualified Words nowhere.
struct Words {
    // Sets the translation context to "Gtfs". The translation files look messages up by this
    // context, so another name here would leave the messages untranslated.
    Q_DECLARE_TR_FUNCTIONS(Gtfs)
};

// These names serve twice: to open the file in the feed and as the place a finding points to, so a
// message names the same file that was asked for.
const QString kStops = QStringLiteral("stops.txt");
const QString kRoutes = QStringLiteral("routes.txt");
const QString kTrips = QStringLiteral("trips.txt");
const QString kStopTimes = QStringLiteral("stop_times.txt");
const QString kFareAttributes = QStringLiteral("fare_attributes.txt");
const QString kFareRules = QStringLiteral("fare_rules.txt");
const QString kFareLegRules = QStringLiteral("fare_leg_rules.txt");
const QString kTranslations = QStringLiteral("translations.txt");
// Language tag of a translation that gives a Japanese text in kana. It is compared without regard
// to case, since language tags have no fixed case.
const QString kReadingLanguage = QStringLiteral("ja-Hrkt");

/// Pairs without a fare named one by one; the rest are counted.
constexpr int kMaxNamedPairs = 10;
/// shape_dist_traveled is in metres; column 32 counts 0.1 km.
constexpr double kMetresPerUnit = 100.0;

/// A fault that ends the reading of the feed.
struct FeedError {
    // The finding goes into the result's findings as it stands, so it has to name its file and
    // line at the place where it is thrown.
    Finding where;
};

/// The options ask for what the feed lacks.
struct ChoiceError {
    // Kept apart from FeedError so that import() can set wrongChoice: the feed could be read, and
    // other options may succeed with it.
    Finding where;
};

// One row of stops.txt. Empty zone and parent mean that the feed gives none; the zone is then
// looked up in the parent's row by those who need it, not filled in here.
struct StopRec {
    QString id;
    QString name;
    QString zone;
    QString parent;
};

// One row of routes.txt. Its position in Reader::routes is the route number that trips, patterns
// and distances use as their key.
struct RouteRec {
    QString id;
    QString shortName;
    QString longName;
};

// One trip that was kept. route is an index into Reader::routes; direction is 0, 1, or -1 when the
// feed gives no direction_id; pattern is the jp_pattern_id and may be empty.
struct TripRec {
    QString id;
    int route = -1;
    int direction = -1;
    QString pattern;
};

/// One stop time, small: a listing keeps every one of the feed.
struct TimeRec {
    // trip and stop are indexes into Reader::trips and Reader::stops, not ids, which keeps the
    // record small and makes stop orders comparable as plain integers. line is the line of
    // stop_times.txt, kept for messages raised after the file is closed.
    int trip = 0;
    int sequence = 0;
    int stop = 0;
    int line = 0;
    /// shape_dist_traveled in metres, NaN when not given; a float keeps 0.1 m
    /// up to 1000 km.
    float dist = std::numeric_limits<float>::quiet_NaN();
    // Set only by the value "1". An empty field or another type leaves the stop open for boarding
    // or alighting, so its fare cells are filled.
    bool noPickup = false;
    bool noDropOff = false;
    /// arrival_time and departure_time in seconds: RunTimes::kNoTime when
    /// empty, kUnreadableTime when no time RunTimes can hold.
    int arrival = RunTimes::kNoTime;
    int departure = RunTimes::kNoTime;
};

// Marks a time field that holds text which is no time. It has to differ from RunTimes::kNoTime and
// from any count of seconds, because timetable() rejects a trip for this value but lets an empty
// time go on to the parser.
constexpr int kUnreadableTime = -2;

/// The seconds of a stop time's time field.
int stopTimeOf(const QString& text) {
    // An empty field is legal in GTFS, for a stop without an exact time, so it must be told apart
    // from a field that fails to parse.
    if (text.trimmed().isEmpty()) {
        return RunTimes::kNoTime;
    }
    // secondsOf answers kNoTime for text it cannot read. As the empty field has been handled
    // above, kNoTime can only mean unreadable text here.
    const int seconds = RunTimes::secondsOf(text.trimmed());
    return seconds == RunTimes::kNoTime ? kUnreadableTime : seconds;
}

/// The feed's tables, as far as a listing or an import needs them.
class Reader {
public:
    // Keeps references only: the feed and the findings belong to the caller and must outlive the
    // Reader. Notes go straight into the caller's list, so those made before an exception are
    // still there when it is caught.
    Reader(const Feed& feed, platform::Findings& findings) : feed_(feed), findings_(findings) {}

    // Takes the finding by value, so the severity set here does not reach the caller's copy.
    // findingAt makes an error; this is where it becomes a warning or a note.
    void note(Severity s, Finding where) {
        where.severity = s;
        findings_.push_back(std::move(where));
    }

    // Checks the four tables before one is opened, so that a feed lacking one fails with the name
    // of that file instead of half way through the reading.
    void requireFiles() {
        for (const QString& name : {kStops, kRoutes, kTrips, kStopTimes}) {
            if (!feed_.has(name)) {
                throw FeedError{findingAt(name, 0, Gtfs::Words::tr("missing from the feed"))};
            }
        }
    }

    /// Opens a table the import can do without: a file whose header cannot
    /// be read or lacks a column is one warning, saying what is left out,
    /// and null.
    std::unique_ptr<CsvFile> optionalTable(const QString& name, const QStringList& required,
                                           const QString& without) {
        // Faults from two sources meet in one variable: a file that did not open brings its own, a
        // missing column sets one here. An empty message after the loop means that the table can
        // be used.
        auto file = std::make_unique<CsvFile>(feed_, name);
        Finding fault = file->fault();
        // The loop is skipped when the file did not open, so the original fault is kept rather
        // than replaced by one about a column.
        for (qsizetype i = 0; i < required.size() && file->ok(); ++i) {
            if (file->column(required[i]) < 0) {
                fault = findingAt(name, 1, Gtfs::Words::tr("no column %1").arg(required[i]));
                break;
            }
        }
        if (!fault.message.isEmpty()) {
            fault.message =
                Gtfs::Words::tr("%1: the file is not read; %2").arg(fault.message, without);
            note(Severity::Warning, fault);
            return nullptr;
        }
        return file;
    }

    /// Opens a table and makes sure it has the columns.
    std::unique_ptr<CsvFile> table(const QString& name, const QStringList& required) {
        // The strict counterpart of optionalTable(): a fault ends the reading. Callers may use the
        // index of a required column without testing it for -1, because a missing one has thrown
        // here.
        auto file = std::make_unique<CsvFile>(feed_, name);
        if (!file->ok()) {
            throw FeedError{file->fault()};
        }
        for (const QString& column : required) {
            if (file->column(column) < 0) {
                throw FeedError{findingAt(name, 1, Gtfs::Words::tr("no column %1").arg(column))};
            }
        }
        return file;
    }

    // next() returns false both at the end of the file and on a fault. Each loop over a required
    // table must be followed by this call, or a file that breaks off in the middle would pass for
    // a complete, shorter one.
    static void finish(const CsvFile& file) {
        if (!file.ok()) {
            throw FeedError{file.fault()};
        }
    }

    // Takes the number of records kept, not read, and is called after the record has been added.
    // With a limit of 10,000,000 the record numbered 10,000,001 is the one that throws. Rows
    // skipped by a filter do not count.
    void countRecord(const CsvFile& file, qint64 kept) const {
        if (kept > feed_.limits().maxRecords) {
            throw FeedError{file.faultHere(
                Gtfs::Words::tr("more than %1 records, the most this tool keeps of a table")
                    .arg(feed_.limits().maxRecords))};
        }
    }

    // Fills routes and routeIndex. It has to run before readTrips(), which finds the route of each
    // trip through routeIndex.
    void readRoutes() {
        auto f = table(kRoutes, {QStringLiteral("route_id")});
        const int id = f->column(QStringLiteral("route_id"));
        const int shortName = f->column(QStringLiteral("route_short_name"));
        const int longName = f->column(QStringLiteral("route_long_name"));
        std::vector<QString> r;
        while (f->next(r)) {
            // The cast needs no range check: table() has proved that the column exists, and next()
            // makes every record as wide as the header.
            const QString& rid = r[static_cast<std::size_t>(id)];
            if (rid.isEmpty()) {
                throw FeedError{f->faultHere(Gtfs::Words::tr("a route without route_id"))};
            }
            // A second row with the same id would make it unclear which route the trips belong to,
            // so the feed is refused rather than one row preferred.
            if (routeIndex.contains(rid)) {
                throw FeedError{f->faultHere(Gtfs::Words::tr("route %1 is there twice").arg(rid))};
            }
            // The index is taken before the record is appended: the size now is the position it
            // will have. With three routes stored, the next gets index 3. Swapping the two lines
            // would shift every index by one.
            routeIndex.insert(rid, static_cast<int>(routes.size()));
            routes.push_back({rid, at(r, shortName), at(r, longName)});
            countRecord(*f, static_cast<qint64>(routes.size()));
        }
        finish(*f);
    }

    // Keeps every row, stations as well as poles, because the zone and the reading of a pole may
    // come from its parent_station, which is a row of the same file.
    void readStops() {
        auto f = table(kStops, {QStringLiteral("stop_id"), QStringLiteral("stop_name")});
        const int id = f->column(QStringLiteral("stop_id"));
        const int name = f->column(QStringLiteral("stop_name"));
        const int zone = f->column(QStringLiteral("zone_id"));
        const int parent = f->column(QStringLiteral("parent_station"));
        std::vector<QString> r;
        while (f->next(r)) {
            const QString& sid = r[static_cast<std::size_t>(id)];
            if (sid.isEmpty()) {
                throw FeedError{f->faultHere(Gtfs::Words::tr("a stop without stop_id"))};
            }
            if (stopIndex.contains(sid)) {
                throw FeedError{f->faultHere(Gtfs::Words::tr("stop %1 is there twice").arg(sid))};
            }
            stopIndex.insert(sid, static_cast<int>(stops.size()));
            // The name may be empty here. import() gives such a stop a substitute name later, so
            // only an empty stop_id is an error.
            stops.push_back({sid, r[static_cast<std::size_t>(name)], at(r, zone), at(r, parent)});
            countRecord(*f, static_cast<qint64>(stops.size()));
        }
        finish(*f);
    }

    /// The trips of route only, or of every route when route is -1.
    void readTrips(int route) {
        // Needs readRoutes() to have run. The order of the tests matters: a trip of another route
        // is dropped before its trip_id and direction_id are checked, so faults in those fields of
        // other routes do not stop the import of one route.
        auto f = table(kTrips, {QStringLiteral("route_id"), QStringLiteral("trip_id")});
        const int rid = f->column(QStringLiteral("route_id"));
        const int tid = f->column(QStringLiteral("trip_id"));
        const int dir = f->column(QStringLiteral("direction_id"));
        const int pattern = f->column(QStringLiteral("jp_pattern_id"));
        std::vector<QString> r;
        int unknownRoutes = 0;
        int firstUnknown = 0;
        while (f->next(r)) {
            const QString& routeId = r[static_cast<std::size_t>(rid)];
            const auto found = routeIndex.constFind(routeId);
            if (found == routeIndex.constEnd()) {
                // The increment sits inside the test: only the first unknown trip sees 0, so its
                // line is remembered while the later ones are just counted.
                if (unknownRoutes++ == 0) {
                    firstUnknown = f->line();
                }
                continue;
            }
            if (route >= 0 && *found != route) {
                continue;
            }
            const QString& tripId = r[static_cast<std::size_t>(tid)];
            if (tripId.isEmpty()) {
                throw FeedError{f->faultHere(Gtfs::Words::tr("a trip without trip_id"))};
            }
            if (tripIndex.contains(tripId)) {
                throw FeedError{
                    f->faultHere(Gtfs::Words::tr("trip %1 is there twice").arg(tripId))};
            }
            // An absent column and an empty field both leave direction at -1. That is a value of
            // its own, by which patterns() groups and sorts, and not the same as direction 0.
            const QString d = at(r, dir);
            int direction = -1;
            if (d == QLatin1String("0") || d == QLatin1String("1")) {
                direction = d.toInt();
            } else if (!d.isEmpty()) {
                throw FeedError{
                    f->faultHere(Gtfs::Words::tr("direction_id \"%1\" is neither 0 nor 1").arg(d))};
            }
            // Trips get their indexes in file order, here without gaps for those left out. Later
            // tie-breaks by the first trip in trips.txt rest on this order.
            tripIndex.insert(tripId, static_cast<int>(trips.size()));
            trips.push_back({tripId, *found, direction, at(r, pattern)});
            countRecord(*f, static_cast<qint64>(trips.size()));
        }
        finish(*f);
        // One warning for the whole file, placed at the first such line, so that a feed with
        // thousands of these trips does not flood the findings.
        if (unknownRoutes > 0) {
            note(Severity::Warning,
                 findingAt(
                     kTrips, firstUnknown,
                     Gtfs::Words::tr("%1 trip(s) of routes that routes.txt lacks are left out, the "
                                     "first here")
                         .arg(unknownRoutes)));
        }
    }

    /// The stop times of the trips read.
    void readStopTimes(bool everyTrip) {
        // Needs readStops() and readTrips() first, as both ids are replaced by indexes here.
        // everyTrip says whether all trips were read: only then is an unknown trip_id worth a
        // warning.
        auto f = table(kStopTimes, {QStringLiteral("trip_id"), QStringLiteral("stop_id"),
                                    QStringLiteral("stop_sequence")});
        const int tid = f->column(QStringLiteral("trip_id"));
        const int sid = f->column(QStringLiteral("stop_id"));
        const int seq = f->column(QStringLiteral("stop_sequence"));
        const int dist = f->column(QStringLiteral("shape_dist_traveled"));
        const int pickup = f->column(QStringLiteral("pickup_type"));
        const int dropOff = f->column(QStringLiteral("drop_off_type"));
        const int arrival = f->column(QStringLiteral("arrival_time"));
        const int departure = f->column(QStringLiteral("departure_time"));
        std::vector<QString> r;
        int unknownTrips = 0;
        int firstUnknown = 0;
        while (f->next(r)) {
            const auto trip = tripIndex.constFind(r[static_cast<std::size_t>(tid)]);
            if (trip == tripIndex.constEnd()) {
                // With everyTrip false the right side is not evaluated, so the count stays 0 and
                // no warning follows; most of the file may then belong to routes that were not
                // read.
                if (everyTrip && unknownTrips++ == 0) {
                    firstUnknown = f->line();
                }
                continue; // another route's, when one route is read
            }
            TimeRec t;
            t.trip = *trip;
            t.line = f->line();
            const QString& stopId = r[static_cast<std::size_t>(sid)];
            const auto stop = stopIndex.constFind(stopId);
            // An unknown stop cannot be skipped like an unknown trip: leaving it out would change
            // the stop order of the trip and with it the pattern and its fares.
            if (stop == stopIndex.constEnd()) {
                throw FeedError{
                    f->faultHere(Gtfs::Words::tr("stop \"%1\" is not in stops.txt").arg(stopId))};
            }
            t.stop = *stop;
            bool ok = false;
            const QString& s = r[static_cast<std::size_t>(seq)];
            // The numbers need not be consecutive: 10, 20, 30 is as good as 1, 2, 3, because only
            // their order is used. A number given twice in one trip is caught in patterns().
            t.sequence = s.toInt(&ok);
            if (!ok || t.sequence < 0) {
                throw FeedError{f->faultHere(
                    Gtfs::Words::tr("stop_sequence \"%1\" is no whole number from 0").arg(s))};
            }
            const QString d = at(r, dist);
            // An empty field keeps the NaN that TimeRec starts with. Zero would not do as a mark,
            // since it is the usual distance of the first stop.
            if (!d.isEmpty()) {
                t.dist = d.toFloat(&ok);
                // isfinite keeps a NaN written in the file from being taken for a distance that
                // was not given, and infinity from reaching the subtraction in import().
                if (!ok || !std::isfinite(t.dist) || t.dist < 0) {
                    throw FeedError{f->faultHere(
                        Gtfs::Words::tr("shape_dist_traveled \"%1\" is no distance").arg(d))};
                }
            }
            t.noPickup = at(r, pickup) == QLatin1String("1");
            t.noDropOff = at(r, dropOff) == QLatin1String("1");
            // A bad time does not stop the reading. It is stored as kUnreadableTime and matters
            // only if this trip is the one chosen for the timetable.
            t.arrival = stopTimeOf(at(r, arrival));
            t.departure = stopTimeOf(at(r, departure));
            times.push_back(t);
            countRecord(*f, static_cast<qint64>(times.size()));
        }
        finish(*f);
        if (unknownTrips > 0) {
            note(Severity::Warning,
                 findingAt(kStopTimes, firstUnknown,
                           Gtfs::Words::tr(
                               "%1 stop time(s) of trips that trips.txt lacks (or whose route "
                               "it lacks) are left out, the first here")
                               .arg(unknownTrips)));
        }
    }

    /// A feed may give one jp_pattern_id to trips of two stop orders: each
    /// after the first (in the listed order) is named ID#2, ID#3 …, so that
    /// --pattern and --all --patterns take each of them, and a note says so.
    template <class Group> void nameEachPatternOnce(int route, const std::vector<Group*>& list) {
        // A template because patterns() calls it with a struct local to itself. taken starts with
        // every id of the route, so that a made-up name cannot collide with an id the feed itself
        // uses.
        QSet<QString> taken;
        for (const Group* g : list) {
            taken.insert(g->pattern.id);
        }
        // Counts the groups met for each original id. Only the first of them keeps the id, and as
        // the list is already sorted that is the one of the lowest direction, then the busiest.
        std::map<QString, int> seen;
        for (Group* g : list) {
            const QString id = g->pattern.id;
            int& count = seen[id];
            if (++count == 1) {
                continue;
            }
            // For the ids A, A, A#2 the second A tries A#2, finds it taken by the feed's own
            // pattern, and becomes A#3; the third group keeps A#2. Each new name joins taken, so a
            // further A would go on to A#4.
            int n = count;
            QString unique = id + QLatin1Char('#') + QString::number(n);
            while (taken.contains(unique)) {
                unique = id + QLatin1Char('#') + QString::number(++n);
            }
            taken.insert(unique);
            g->pattern.id = unique;
            note(Severity::Note,
                 findingAt(kTrips, 0,
                           Gtfs::Words::tr("route %1: pattern %2 runs another stop order too "
                                           "(%3 stops, %4 → %5); that one is listed as pattern %6")
                               .arg(routes[static_cast<std::size_t>(route)].id, id,
                                    QString::number(g->pattern.stopIds.size()),
                                    g->pattern.firstName, g->pattern.lastName, unique)));
        }
    }

    /// The stop order of every trip read, grouped into patterns by route.
    std::map<int, std::vector<Pattern>> patterns() {
        // Brings the stop times of each trip together and into travel order. The grouping below
        // and timesOfTrip() both rely on it. A stable sort leaves equal sequence numbers in file
        // order, so the error about a repeated one points to the later line.
        std::stable_sort(times.begin(), times.end(), [](const TimeRec& a, const TimeRec& b) {
            return a.trip != b.trip ? a.trip < b.trip : a.sequence < b.sequence;
        });
        // A pattern in the making. order is the rank at which its first trip was met, used as the
        // last tie-break; dist holds the distances of the first trip that gives one at every stop.
        struct Group {
            Pattern pattern;
            int order = 0;
            std::vector<double> dist;
        };
        // By route, direction and stop order.
        std::map<std::tuple<int, int, std::vector<int>>, Group> groups;
        // Counts groups as they appear. Trips are walked by ascending index, so a lower number
        // means that the first trip of the group stands earlier in trips.txt.
        int order = 0;
        // Each round handles one trip: i is its first stop time and end runs to one past its last.
        // A trip without stop times does not turn up here and therefore belongs to no pattern.
        for (std::size_t i = 0; i < times.size();) {
            std::size_t end = i;
            std::vector<int> stopsOfTrip;
            std::vector<double> dist; // along the trip, NaN where a stop time gives none
            std::vector<bool> noPickup;
            std::vector<bool> noDropOff;
            while (end < times.size() && times[end].trip == times[i].trip) {
                // After sorting, equal sequence numbers of a trip are neighbours, so comparing
                // with the one before is enough. Their order of travel would be undecided, hence
                // the error.
                if (end > i && times[end].sequence == times[end - 1].sequence) {
                    throw FeedError{
                        findingAt(kStopTimes, times[end].line,
                                  Gtfs::Words::tr("trip %1 has stop_sequence %2 twice")
                                      .arg(trips[static_cast<std::size_t>(times[end].trip)].id,
                                           QString::number(times[end].sequence)))};
                }
                stopsOfTrip.push_back(times[end].stop);
                dist.push_back(times[end].dist);
                noPickup.push_back(times[end].noPickup);
                noDropOff.push_back(times[end].noDropOff);
                ++end;
            }
            const TripRec& trip = trips[static_cast<std::size_t>(times[i].trip)];
            // operator[] creates an empty group when this route, direction and stop order are new.
            // Two trips share a group only if they serve the same stops in the same order; their
            // jp_pattern_id plays no part.
            Group& g = groups[{trip.route, trip.direction, stopsOfTrip}];
            // trips is still 0 only for a group just created. The first trip thus decides the id
            // and the boarding and alighting flags of the whole pattern; later trips with other
            // flags do not change them.
            if (g.pattern.trips == 0) {
                g.order = order++;
                // Without a jp_pattern_id the id of the first trip stands for the pattern, so that
                // every pattern has something --pattern can name.
                g.pattern.id = trip.pattern.isEmpty() ? trip.id : trip.pattern;
                g.pattern.direction = trip.direction;
                g.pattern.noPickup = noPickup;
                g.pattern.noDropOff = noDropOff;
                for (int s : stopsOfTrip) {
                    g.pattern.stopIds << stops[static_cast<std::size_t>(s)].id;
                }
                // front() and back() are valid: the loop above takes in at least the stop time at
                // i, so the list holds one stop or more.
                g.pattern.firstName = stops[static_cast<std::size_t>(stopsOfTrip.front())].name;
                g.pattern.lastName = stops[static_cast<std::size_t>(stopsOfTrip.back())].name;
            }
            g.pattern.tripIds << trip.id;
            // Distances are taken whole from one trip, not pieced together from several, since
            // trips may measure from different origins. The first trip without a NaN provides
            // them; if none is complete the list stays empty and the distance column is 0.
            if (g.dist.empty() &&
                std::none_of(dist.begin(), dist.end(), [](double d) { return std::isnan(d); })) {
                g.dist = dist;
            }
            ++g.pattern.trips;
            i = end;
        }
        std::map<int, std::vector<Group*>> sorted;
        // The pointers stay valid because a std::map does not move its elements and nothing is
        // inserted into groups after this point.
        for (auto& [key, g] : groups) {
            sorted[std::get<0>(key)].push_back(&g);
        }
        std::map<int, std::vector<Pattern>> out;
        for (auto& [route, list] : sorted) {
            // Direction 0 comes first, then 1, then trips without a direction. Within a direction
            // more trips win, then more stops, then the earlier first trip. choosePattern() takes
            // the first match, so this order is what makes its default the most frequent pattern.
            // A pattern of 3 trips in direction 0 still comes before one of 40 in direction 1.
            std::sort(list.begin(), list.end(), [](const Group* a, const Group* b) {
                const auto dir = [](const Group* g) {
                    return g->pattern.direction < 0 ? 2 : g->pattern.direction;
                };
                if (dir(a) != dir(b)) {
                    return dir(a) < dir(b);
                }
                if (a->pattern.trips != b->pattern.trips) {
                    return a->pattern.trips > b->pattern.trips;
                }
                if (a->pattern.stopIds.size() != b->pattern.stopIds.size()) {
                    return a->pattern.stopIds.size() > b->pattern.stopIds.size();
                }
                // order differs for every group, so no two compare as equal and the same feed
                // gives the same list each time.
                return a->order < b->order;
            });
            // Must come after the sort, which decides who keeps the plain id, and before the copy
            // into out, which would otherwise carry the repeated names.
            nameEachPatternOnce(route, list);
            // Both lists grow in step: entry k of distances[route] belongs to entry k of
            // out[route]. import() uses one index for the two. Since distances is a member and is
            // only appended to, patterns() is meant to be called once for each Reader.
            for (const Group* g : list) {
                out[route].push_back(g->pattern);
                distances[route].push_back(g->dist);
            }
        }
        return out;
    }

    // For optional columns, whose index is -1 when the header lacks them. An absent column then
    // reads the same as an empty field.
    static QString at(const std::vector<QString>& r, int column) {
        return column >= 0 ? r[static_cast<std::size_t>(column)] : QString();
    }

    const Feed& feed_;
    platform::Findings& findings_;
    // Each table is paired with a hash from id to position. Records are only appended, so an index
    // handed out once stays right; erasing or sorting one of the first three tables would break
    // the references held by the others.
    std::vector<RouteRec> routes;
    QHash<QString, int> routeIndex;
    std::vector<StopRec> stops;
    QHash<QString, int> stopIndex;
    std::vector<TripRec> trips;
    QHash<QString, int> tripIndex;
    // In file order until patterns() has run, by trip and sequence afterwards.
    std::vector<TimeRec> times;
    /// The distances along each pattern of patterns(), empty when a trip lacks one.
    std::map<int, std::vector<std::vector<double>>> distances;
};

// Turns the null that Feed::open returns into an exception, so that list() and import() handle an
// unreadable feed like any other fault of it.
std::unique_ptr<Feed> openFeed(const QString& path, const Limits& limits) {
    Finding fault;
    std::unique_ptr<Feed> feed = Feed::open(path, limits, &fault);
    if (!feed) {
        throw FeedError{fault};
    }
    return feed;
}

/// The route number the short name gives: a number of up to five digits.
std::optional<int> numberOf(const QString& shortName) {
    // Five digits at most, which also keeps toInt() below from overflowing.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // The KC normalisation turns full-width digits into ASCII ones: "12" becomes "12" and gives
    // 12. A name such as "12A" does not match, and "007" gives 7.
    const QString n = shortName.normalized(QString::NormalizationForm_KC).trimmed();
    if (!digits.match(n).hasMatch()) {
        return std::nullopt;
    }
    return n.toInt();
}

// Fares ---------------------------------------------------------------------

struct FareRule {
    // An empty route, origin or destination means that the rule does not restrict it, as opposed
    // to naming a zone that is empty. The price is within INT16_MAX, as priceOf() has made sure.
    int price = 0;
    QString route;
    QString origin;
    QString destination;
};

/// The fares of the route from fare_attributes.txt and fare_rules.txt.
class Fares {
public:
    /// False when the feed has no fares this tool reads (told in the findings).
    bool read(Reader& reader, const Feed& feed, const QString& route) {
        // The older fare files decide: with them present the newer ones only earn a note, and the
        // import goes on with what the older ones say.
        const bool oldFiles = feed.has(kFareAttributes);
        if (feed.has(kFareLegRules) && !oldFiles) {
            reader.note(
                Severity::Warning,
                findingAt(kFareLegRules, 0,
                          Gtfs::Words::tr("the newer fare files (fare_leg_rules.txt and its "
                                          "companions) are not read yet; every fare is 0")));
            return false;
        }
        if (!oldFiles) {
            reader.note(
                Severity::Warning,
                findingAt(kFareAttributes, 0,
                          Gtfs::Words::tr("missing from the feed: no fares; every fare is 0")));
            return false;
        }
        if (feed.has(kFareLegRules)) {
            reader.note(
                Severity::Note,
                findingAt(kFareLegRules, 0,
                          Gtfs::Words::tr("not read yet; the fares come from fare_attributes.txt "
                                          "and fare_rules.txt")));
        }
        // Prices by fare_id, needed only while the rules are read: each rule takes over its price
        // as a number, so fare() needs no second lookup.
        QHash<QString, int> prices;
        {
            auto f = reader.optionalTable(kFareAttributes,
                                          {QStringLiteral("fare_id"), QStringLiteral("price")},
                                          Gtfs::Words::tr("every fare is 0"));
            if (!f) {
                return false;
            }
            const int id = f->column(QStringLiteral("fare_id"));
            const int price = f->column(QStringLiteral("price"));
            const int currency = f->column(QStringLiteral("currency_type"));
            std::vector<QString> r;
            while (f->next(r)) {
                // Every price is checked, also those no rule of this route uses, because at this
                // point it is not yet known which fares the rules name. A bad price therefore ends
                // the import whichever route it is for.
                const int yen = priceOf(*f, r[static_cast<std::size_t>(price)]);
                const QString c = Reader::at(r, currency);
                // An empty or absent currency passes without a word. Another currency is only
                // warned about: the number goes into the table unconverted.
                if (!c.isEmpty() && c.compare(QLatin1String("JPY"), Qt::CaseInsensitive) != 0) {
                    reader.note(Severity::Warning,
                                f->faultHere(Gtfs::Words::tr("currency %1, not yen; the price is "
                                                             "taken as it is")
                                                 .arg(c)));
                }
                // A fare_id given twice keeps the price of its later row, as QHash::insert
                // replaces the value.
                prices.insert(r[static_cast<std::size_t>(id)], yen);
                reader.countRecord(*f, prices.size());
            }
            Reader::finish(*f);
        }
        if (!feed.has(kFareRules)) {
            // Exactly one fare is unambiguous without rules. The rule made here names no route and
            // no zone, so it matches every pair. With two or more fares nothing says which one
            // applies, and none is used.
            if (prices.size() == 1) {
                // A feed of one fare and no rules charges it for every ride.
                rules_.push_back({*prices.cbegin(), QString(), QString(), QString()});
                reader.note(
                    Severity::Note,
                    findingAt(kFareRules, 0,
                              Gtfs::Words::tr("missing: the one fare of fare_attributes.txt is "
                                              "charged for every ride")));
                return true;
            }
            reader.note(
                Severity::Warning,
                findingAt(kFareRules, 0,
                          Gtfs::Words::tr("missing from the feed: no fare applies; every fare is "
                                          "0")));
            return false;
        }
        auto f = reader.optionalTable(kFareRules, {QStringLiteral("fare_id")},
                                      Gtfs::Words::tr("every fare is 0"));
        if (!f) {
            return false;
        }
        const int id = f->column(QStringLiteral("fare_id"));
        const int rid = f->column(QStringLiteral("route_id"));
        const int origin = f->column(QStringLiteral("origin_id"));
        const int destination = f->column(QStringLiteral("destination_id"));
        const int contains = f->column(QStringLiteral("contains_id"));
        std::vector<QString> r;
        int containsRules = 0;
        int firstContains = 0;
        while (f->next(r)) {
            const QString ruleRoute = Reader::at(r, rid);
            // A rule without a route_id holds for every route and is kept. The test comes first so
            // that faults in the rules of other routes bring no warnings here.
            if (!ruleRoute.isEmpty() && ruleRoute != route) {
                continue;
            }
            const QString& fareId = r[static_cast<std::size_t>(id)];
            const auto price = prices.constFind(fareId);
            if (price == prices.constEnd()) {
                reader.note(Severity::Warning,
                            f->faultHere(Gtfs::Words::tr("fare %1 is not in fare_attributes.txt; "
                                                         "the rule is left out")
                                             .arg(fareId)));
                continue;
            }
            // Such a rule holds only for rides through certain zones, which fare() does not look
            // at. Using it as if the condition were absent would charge its price too widely, so
            // it is counted and left out.
            if (!Reader::at(r, contains).isEmpty()) {
                if (containsRules++ == 0) {
                    firstContains = f->line();
                }
                continue;
            }
            // The rule's own route field is stored, empty or not, because fare() ranks a rule that
            // names the route above one that does not.
            rules_.push_back(
                {*price, ruleRoute, Reader::at(r, origin), Reader::at(r, destination)});
            reader.countRecord(*f, static_cast<qint64>(rules_.size()));
        }
        Reader::finish(*f);
        if (containsRules > 0) {
            reader.note(
                Severity::Warning,
                findingAt(kFareRules, firstContains,
                          Gtfs::Words::tr("%1 rule(s) with contains_id are not read yet, the first "
                                          "here")
                              .arg(containsRules)));
        }
        return true;
    }

    /// The fare from a stop in zone origin to one in zone destination; none
    /// when no rule applies. A rule for the route comes before one for every
    /// route, and one naming both zones before one naming one or none; of
    /// rules alike the lowest price holds.
    std::optional<int> fare(const QString& origin, const QString& destination) const {
        // Starts below the lowest rank, 0, so that a rule naming nothing at all can still win, and
        // so that -1 at the end means that no rule matched.
        int best = -1;
        int price = 0;
        for (const FareRule& rule : rules_) {
            // A zone the rule leaves empty matches any stop, also one without a zone. A zone it
            // names has to be equal to the stop's, letter for letter.
            if ((!rule.origin.isEmpty() && rule.origin != origin) ||
                (!rule.destination.isEmpty() && rule.destination != destination)) {
                continue;
            }
            // The route weighs 4, more than both zones together. A rule for the route without
            // zones (4, 210 yen) beats one for every route from A to B (2, 180 yen), and a rule
            // for the route from A to B (6, 190 yen) beats both. The lower price counts only
            // between equal ranks.
            const int rank = (rule.route.isEmpty() ? 0 : 4) + (rule.origin.isEmpty() ? 0 : 1) +
                             (rule.destination.isEmpty() ? 0 : 1);
            if (rank > best || (rank == best && rule.price < price)) {
                best = rank;
                price = rule.price;
            }
        }
        if (best < 0) {
            return std::nullopt;
        }
        return price;
    }

private:
    // Accepts "210", "210." and "210.00", each giving 210. "210.50" and ".5" are refused as no
    // whole number, anything else, such as "-5" or an empty field, as not a number. The second
    // pattern serves only to choose between the two messages.
    static int priceOf(const CsvFile& f, const QString& text) {
        static const QRegularExpression whole(QStringLiteral("^([0-9]+)(?:\\.0*)?$"));
        static const QRegularExpression decimal(QStringLiteral("^[0-9]*\\.[0-9]+$"));
        const QRegularExpressionMatch m = whole.match(text);
        if (!m.hasMatch()) {
            throw FeedError{
                f.faultHere(decimal.match(text).hasMatch()
                                ? Gtfs::Words::tr("price %1 is no whole number of yen").arg(text)
                                : Gtfs::Words::tr("price \"%1\" is not a number").arg(text))};
        }
        bool ok = false;
        const int yen = m.captured(1).toInt(&ok);
        // The two tests cover different sizes: ok is false when the digits do not fit an int, and
        // the comparison catches numbers that do but are too large for the 16-bit cell import()
        // writes the fare into.
        if (!ok || yen > INT16_MAX) {
            throw FeedError{f.faultHere(
                Gtfs::Words::tr("price %1 is larger than %2, the most a fare file holds")
                    .arg(text, QString::number(INT16_MAX)))};
        }
        return yen;
    }

    // Only rules that can apply to the route given to read(). Their order has no effect on the
    // result of fare().
    std::vector<FareRule> rules_;
};

// Readings ------------------------------------------------------------------

/// ja-Hrkt readings of stop names from translations.txt, in either of its forms.
struct Readings {
    QHash<QString, QString> byStop; ///< by stop_id
    QHash<QString, QString> byName; ///< by the name as written

    // Both hashes stay empty when the file is absent, which is no fault: the readings are an
    // extra, and the stops then go without.
    void read(Reader& reader, const Feed& feed) {
        if (!feed.has(kTranslations)) {
            return;
        }
        auto f = reader.optionalTable(kTranslations, {QStringLiteral("translation")},
                                      Gtfs::Words::tr("no readings are read"));
        if (!f) {
            return;
        }
        const int translation = f->column(QStringLiteral("translation"));
        const int table = f->column(QStringLiteral("table_name"));
        const int field = f->column(QStringLiteral("field_name"));
        const int language = f->column(QStringLiteral("language"));
        const int record = f->column(QStringLiteral("record_id"));
        const int value = f->column(QStringLiteral("field_value"));
        const int transId = f->column(QStringLiteral("trans_id"));
        const int lang = f->column(QStringLiteral("lang"));
        // The form is recognised by its columns. If the header has those of both forms the newer
        // one is used, since it says which table and field a text belongs to.
        const bool newer = table >= 0 && field >= 0 && language >= 0;
        // Past this point either table, field and language or transId and lang are real columns,
        // so the loop may index with those of its form without testing for -1.
        if (!newer && (transId < 0 || lang < 0)) {
            reader.note(Severity::Warning,
                        findingAt(kTranslations, 1,
                                  Gtfs::Words::tr("neither table_name, field_name and language nor "
                                                  "trans_id and lang: no readings are read")));
            return;
        }
        std::vector<QString> r;
        while (f->next(r)) {
            const QString reading = r[static_cast<std::size_t>(translation)];
            if (reading.isEmpty()) {
                continue;
            }
            if (newer) {
                if (r[static_cast<std::size_t>(language)].compare(kReadingLanguage,
                                                                  Qt::CaseInsensitive) != 0 ||
                    r[static_cast<std::size_t>(table)] != QLatin1String("stops") ||
                    r[static_cast<std::size_t>(field)] != QLatin1String("stop_name")) {
                    continue;
                }
                // record_id names one stop, field_value every stop so written. The id is preferred
                // when both are given, and import() looks the readings up in the same order. A row
                // with neither says nothing and is dropped.
                if (!Reader::at(r, record).isEmpty()) {
                    byStop.insert(Reader::at(r, record), reading);
                } else if (!Reader::at(r, value).isEmpty()) {
                    byName.insert(Reader::at(r, value), reading);
                }
            } else if (r[static_cast<std::size_t>(lang)].compare(kReadingLanguage,
                                                                 Qt::CaseInsensitive) == 0) {
                // The older form names the text itself, whatever table it is in.
                byName.insert(r[static_cast<std::size_t>(transId)], reading);
            }
            // The two hashes are counted together, and by distinct keys: a later row for the same
            // key replaces the earlier one and does not add to the count.
            reader.countRecord(*f, byStop.size() + byName.size());
        }
        if (!f->ok()) {
            // The readings are no part of the fares nor the stops: a damaged
            // record costs them alone.
            Finding fault = f->fault();
            // This takes the place of Reader::finish(), which would throw. What was read before
            // the fault is thrown away below, so that the stops do not end up with readings for
            // only a part of the route.
            fault.message = Gtfs::Words::tr("%1: the file is not read; no readings are read")
                                .arg(fault.message);
            reader.note(Severity::Warning, fault);
            byStop.clear();
            byName.clear();
        }
    }
};

// Names ---------------------------------------------------------------------

/// Usual forms of characters code page 932 lacks that place names use.
QString replacementOf(char32_t c) {
    // Asked only for characters that heldForm() gave no form for. These are variants of a
    // character and not canonically equal to it, so Unicode normalisation would not lead from one
    // to the other. A character outside the table gives an empty string.
    static const QHash<char32_t, QString> table = {
        {U'\U00020BB7', QStringLiteral("吉")}, {U'\U0002123D', QStringLiteral("土")},
        {U'鷗', QStringLiteral("鴎")},         {U'剝', QStringLiteral("剥")},
        {U'頰', QStringLiteral("頬")},         {U'塡', QStringLiteral("填")},
        {U'摑', QStringLiteral("掴")},         {U'繫', QStringLiteral("繋")},
        {U'瘦', QStringLiteral("痩")},         {U'麴', QStringLiteral("麹")},
        {U'醬', QStringLiteral("醤")},         {U'蔣', QStringLiteral("蒋")},
        {U'噓', QStringLiteral("嘘")},         {U'\U0002363A', QStringLiteral("橋")},
        {U'\U0002550E', QStringLiteral("碕")},
    };
    return table.value(c);
}

/// One character as text. Not QString::fromUcs4, which takes a U+FEFF at
/// the start for a byte order mark and drops it.
QString charText(char32_t c) {
    // Works for characters beyond U+FFFF too, which take two QChars, so the result may have a
    // length of 2 while still being one character.
    return QStringView(QChar::fromUcs4(c)).toString();
}

/// The character as code page 932 writes and reads it back, or empty.
QString heldForm(const QString& c) {
    // A real question mark has to be let through first, because below a "?" in the bytes is read
    // as the sign that the character could not be encoded.
    if (c == QLatin1String("?")) {
        return c;
    }
    // Looking for '?' among the bytes cannot hit half of a double-byte character: the second byte
    // in code page 932 starts at 0x40, and '?' is 0x3F. The result may differ from c when the
    // encoder writes a similar character, so callers compare the two.
    const QByteArray bytes = cp932::encode(c);
    return bytes.contains('?') ? QString() : cp932::decode(bytes);
}

/// A character the code page holds that is canonically the same as c (Å
/// U+212B for U+00C5, the compatibility ideograph 凞 U+FA15 for U+51DE), or
/// empty.
QString heldEquivalentOf(const QString& c) {
    // Built once, on the first call, by going the opposite way: normalisation leads from U+212B to
    // U+00C5, so the table stores U+00C5 with U+212B as its value. This direction cannot be had
    // from normalized() itself.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        // Where the code page's singletons live: letterlike symbols and the
        // compatibility ideographs.
        for (const auto& [from, to] : {std::pair<char32_t, char32_t>{0x2100, 0x214F},
                                       std::pair<char32_t, char32_t>{0xF900, 0xFAFF}}) {
            for (char32_t k = from; k <= to; ++k) {
                const QString ch = charText(k);
                const QString nfc = ch.normalized(QString::NormalizationForm_C);
                // Three conditions: the character has a canonical form other than itself, the code
                // page gives it back unchanged, and no earlier one has the same form. The last
                // keeps the lowest code point when several share one.
                if (nfc != ch && heldForm(ch) == ch && !t.contains(nfc)) {
                    t.insert(nfc, ch);
                }
            }
        }
        return t;
    }();
    // The lookup normalises too, so a character is found whether or not it came in its composed
    // form.
    return table.value(c.normalized(QString::NormalizationForm_C));
}

// At least four digits, padded with zeros: a tab is U+0009, while U+20BB7 keeps its five.
// toUpper() acts on the hexadecimal letters.
QString codePoint(char32_t c) {
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// changes must not be null: each replacement or omission adds one message. The result holds only
// what heldForm() or the tables here offered, except for the spaces that stand for control
// characters.
QString nearestCp932(const QString& text, QStringList* changes) {
    // Character by character, with no normalisation of the whole name first:
    // forms the code page holds (Å U+212B, the compatibility ideographs of
    // its IBM rows) stay as written, and every change is told.
    QString out;
    // toUcs4() joins surrogate pairs, so each round sees a whole character and not half of one.
    for (const uint cp : text.toUcs4()) {
        const auto c = static_cast<char32_t>(cp);
        const QString ch = charText(c);
        // A line break or a tab inside a name would disturb the files that hold one entry on a
        // line. A space instead of nothing keeps the words on both sides apart.
        if (c < 0x20 || c == 0x7F) {
            out += QLatin1Char(' ');
            changes->append(Gtfs::Words::tr("the control character %1 is written as a space")
                                .arg(codePoint(c)));
            continue;
        }
        const QString held = heldForm(ch);
        // Only an exact round trip passes silently. If the encoder gives something similar but
        // different, that form is used further down, with a message.
        if (held == ch) {
            out += ch;
            continue;
        }
        if (QChar::isMark(c) && !out.isEmpty()) {
            // A combining mark joins the character before it when the code
            // page holds the two as one (か and U+3099 as が): the same text.
            const qsizetype last = out.size() - (out.back().isLowSurrogate() ? 2 : 1);
            // The last character of out is two QChars when it ends in a low surrogate, hence the
            // computed start. The pair is taken only if it joins to a single character that the
            // code page returns unchanged; otherwise the mark goes on to the searches below like
            // any other character.
            const QString joined = (out.mid(last) + ch).normalized(QString::NormalizationForm_C);
            if (joined.toUcs4().size() == 1 && heldForm(joined) == joined) {
                out.replace(last, out.size() - last, joined);
                continue;
            }
        }
        // The searches run from the closest to the loosest: the form the encoder itself gives, the
        // table of usual forms, a canonically equal character, then normalisation. Each is tried
        // only while nearest is empty, so the first hit holds.
        QString nearest = held;
        if (nearest.isEmpty()) {
            nearest = replacementOf(c);
        }
        if (nearest.isEmpty()) {
            nearest = heldEquivalentOf(ch);
        }
        // The canonical form is tried before the compatibility form, which may change the look of
        // the text: a ligature such as "fi" has no other canonical form and becomes "fi" only in
        // the second round.
        for (const auto form : {QString::NormalizationForm_C, QString::NormalizationForm_KC}) {
            if (!nearest.isEmpty()) {
                break;
            }
            const QString normal = ch.normalized(form);
            if (normal == ch) {
                continue;
            }
            QString all;
            for (const uint k : normal.toUcs4()) {
                const auto kc = static_cast<char32_t>(k);
                const QString h = heldForm(charText(kc));
                // All or nothing: if one character of the normalised form cannot be held, the
                // whole form is given up. Keeping the rest would leave a fragment in the name that
                // looks intended.
                if (h.isEmpty()) {
                    all.clear();
                    break;
                }
                all += h;
            }
            nearest = all;
        }
        if (nearest.isEmpty()) {
            // An invisible character gets a message with only its code point, as quoting it would
            // show the user an empty place.
            const QChar::Category kind = QChar::category(c);
            const bool invisible = kind == QChar::Other_Format || kind == QChar::Separator_Space ||
                                   kind == QChar::Separator_Line ||
                                   kind == QChar::Separator_Paragraph;
            changes->append(
                invisible
                    ? Gtfs::Words::tr("the invisible character %1 has no form in code page 932 "
                                      "and is left out")
                          .arg(codePoint(c))
                    : Gtfs::Words::tr("%1 (%2) has no form in code page 932 and is left out")
                          .arg(ch, codePoint(c)));
        } else {
            changes->append(
                Gtfs::Words::tr("%1 (%2) is written as %3").arg(ch, codePoint(c), nearest));
            out += nearest;
        }
    }
    return out;
}

// Words for a direction as the messages use it; the -1 of a trip without direction_id must not
// appear as a number there.
QString directionText(int direction) {
    return direction < 0 ? Gtfs::Words::tr("no direction_id")
                         : Gtfs::Words::tr("direction %1").arg(direction);
}

// Reads every trip and stop time, as the patterns and their trip counts for each route come out of
// them. The fare and translation files are not opened.
Listing list(const QString& feedPath, const Limits& limits) {
    Listing listing;
    try {
        const std::unique_ptr<Feed> feed = openFeed(feedPath, limits);
        Reader reader(*feed, listing.findings);
        reader.requireFiles();
        reader.readRoutes();
        reader.readStops();
        reader.readTrips(-1);
        reader.readStopTimes(true);
        std::map<int, std::vector<Pattern>> patterns = reader.patterns();
        for (std::size_t i = 0; i < reader.routes.size(); ++i) {
            const RouteRec& r = reader.routes[i];
            // A route without a trip is listed too: operator[] makes an empty list of patterns for
            // it. The patterns are moved, not copied, since the map is not used again after the
            // loop.
            listing.routes.push_back(
                {r.id, r.shortName, r.longName, std::move(patterns[static_cast<int>(i)])});
        }
        // Set last, so that an exception from one of the steps above leaves it untouched.
        listing.ok = true;
    } catch (const FeedError& e) {
        listing.findings.push_back(e.where);
    }
    return listing;
}

namespace {

// Returns a reference into patterns, which the caller has to keep alive, and sets index to its
// position there, by which the caller finds the distances of the same pattern. Throws ChoiceError
// when the options fit none.
const Pattern& choosePattern(Reader& reader, const std::vector<Pattern>& patterns,
                             const Options& options, const QString& route, std::size_t* index) {
    std::optional<std::size_t> chosen;
    // Stops at the first match. For a direction that is the most frequent pattern, because
    // patterns() sorted the list so. Without pattern and direction it is simply the first of the
    // list.
    for (std::size_t i = 0; i < patterns.size() && !chosen; ++i) {
        const Pattern& p = patterns[i];
        // A named pattern is looked for without regard to the direction. If the two contradict
        // each other, the test further down can then say so, instead of claiming that the pattern
        // does not exist.
        if (!options.pattern.isEmpty()
                ? p.id == options.pattern
                : (options.direction < 0 || p.direction == options.direction)) {
            chosen = i;
        }
    }
    if (!chosen) {
        // The message lists what could have been chosen: the pattern ids if a pattern was asked
        // for, the directions otherwise. Several patterns run in one direction, so the duplicates
        // are removed.
        QStringList have;
        for (const Pattern& p : patterns) {
            have << (options.pattern.isEmpty() ? QString::number(p.direction) : p.id);
        }
        have.removeDuplicates();
        throw ChoiceError{
            findingAt(kTrips, 0,
                      !options.pattern.isEmpty()
                          ? Gtfs::Words::tr("route %1 has no pattern %2; its patterns: %3")
                                .arg(route, options.pattern, have.join(QStringLiteral(", ")))
                          : Gtfs::Words::tr("route %1 has no trips in direction %2; its "
                                            "directions: %3")
                                .arg(route, QString::number(options.direction),
                                     have.join(QStringLiteral(", "))))};
    }
    const Pattern& p = patterns[*chosen];
    if (!options.pattern.isEmpty() && options.direction >= 0 && p.direction != options.direction) {
        throw ChoiceError{findingAt(
            kTrips, 0,
            Gtfs::Words::tr("pattern %1 of route %2 runs in %3, not in direction %4")
                .arg(p.id, route, directionText(p.direction), QString::number(options.direction)))};
    }
    // Counts p itself as well, so 1 means that there was nothing to choose from in this direction.
    int sameDirection = 0;
    for (const Pattern& q : patterns) {
        sameDirection += q.direction == p.direction ? 1 : 0;
    }
    QString why;
    if (!options.pattern.isEmpty()) {
        why = Gtfs::Words::tr("as --pattern names it");
    } else if (sameDirection > 1) {
        why = Gtfs::Words::tr("the most frequent of %1 in this direction").arg(sameDirection);
        QStringList tied;
        // Stays true only while every tied pattern has fewer stops than p. With 20 stops against
        // 18 and 15, the number of stops decided; against another one of 20, it was the order in
        // trips.txt, and the message says so.
        bool moreStops = true;
        for (const Pattern& q : patterns) {
            if (&q != &p && q.direction == p.direction && q.trips == p.trips) {
                tied << q.id;
                moreStops = moreStops && q.stopIds.size() < p.stopIds.size();
            }
        }
        if (!tied.isEmpty()) {
            // The order of patterns() breaks the tie: more stops, then the
            // pattern whose first trip comes first in trips.txt.
            why = Gtfs::Words::tr("a tie: %1 trip(s) each with %2; taken as %3, choose another "
                                  "with --pattern ID")
                      .arg(QString::number(p.trips), tied.join(QStringLiteral(", ")),
                           moreStops ? Gtfs::Words::tr("it has the most stops")
                                     : Gtfs::Words::tr("its first trip comes first in trips.txt"));
        }
    } else {
        why = Gtfs::Words::tr("the only one in this direction");
    }
    reader.note(Severity::Note,
                findingAt(QString(), 0,
                          Gtfs::Words::tr("route %1, %2, pattern %3 (%4): %5 stops, %6 trip(s)")
                              .arg(route, directionText(p.direction), p.id, why,
                                   QString::number(p.stopIds.size()), QString::number(p.trips))));
    // Only when the user named neither: a direction was then picked for them, and they should
    // learn that there is another. One hint is enough, hence the break after the first.
    if (options.pattern.isEmpty() && options.direction < 0) {
        for (const Pattern& q : patterns) {
            if (q.direction != p.direction) {
                reader.note(
                    Severity::Note,
                    findingAt(QString(), 0,
                              Gtfs::Words::tr("the route runs direction %1 too; choose it with "
                                              "--direction %1")
                                  .arg(q.direction)));
                break;
            }
        }
    }
    *index = *chosen;
    return p;
}

/// The zones of the poles of every stop name (the stop's zone_id or its
/// parent station's), each once, in the order of stops.txt.
QHash<QString, QStringList> zonesByName(const Reader& reader) {
    // Used only for --fare-by-stop-name. The key is the name as the feed writes it, before
    // nearestCp932() changes it, so lookups have to use feedName.
    QHash<QString, QStringList> out;
    for (const StopRec& s : reader.stops) {
        QString zone = s.zone;
        if (zone.isEmpty()) {
            // A stop without a parent asks for the empty id, which is not found: readStops()
            // refuses a stop without stop_id, so no row has that key.
            const auto parent = reader.stopIndex.constFind(s.parent);
            if (parent != reader.stopIndex.constEnd()) {
                zone = reader.stops[static_cast<std::size_t>(*parent)].zone;
            }
        }
        QStringList& zones = out[s.name];
        if (!zone.isEmpty() && !zones.contains(zone)) {
            zones << zone;
        }
    }
    return out;
}

/// The fare of a pair no rule covers, from the zones of other poles of the
/// same stop names: a feed often gives one pole of a stop a zone that its
/// rules name and another one they do not. Each cell filled is told.
std::optional<int> fareOfSameNames(Reader& reader, const Fares& fares,
                                   const QHash<QString, QStringList>& zones,
                                   const ImportedStop& from, const ImportedStop& to, qsizetype row,
                                   qsizetype cell) {
    // The stop's own zone stands first, so pairs that keep one of the two real zones at the start
    // are tried early. The list from zones may hold the own zone again, which does no harm, as the
    // pair of both own zones is skipped wherever it turns up.
    const QStringList fromZones = QStringList{from.zone} + zones.value(from.feedName);
    const QStringList toZones = QStringList{to.zone} + zones.value(to.feedName);
    for (const QString& a : fromZones) {
        for (const QString& b : toZones) {
            // This pair has already been tried by the caller and had no rule.
            if (a == from.zone && b == to.zone) {
                continue;
            }
            // The first pair with a fare ends the search, even if a later one is cheaper or has a
            // more exact rule. The order of stops.txt therefore decides between several.
            if (const std::optional<int> fare = fares.fare(a, b)) {
                reader.note(
                    Severity::Warning,
                    findingAt(kFareRules, 0,
                              Gtfs::Words::tr("row %1, cell %2 (%3 to %4): no rule for zone "
                                              "\"%5\" to zone \"%6\"; %7 yen, the rule for "
                                              "zone \"%8\" to zone \"%9\" of poles of the "
                                              "same names (--fare-by-stop-name)")
                                  .arg(QString::number(row), QString::number(cell), from.name,
                                       to.name, from.zone, to.zone, QString::number(*fare), a, b)));
                return fare;
            }
        }
    }
    return std::nullopt;
}

/// The end of a part of the stop order: a position from 1, else a stop_id
/// of the pattern; -1 when it is neither.
qsizetype stopAt(const Pattern& p, const QString& end) {
    // Up to six digits, which toInt() can hold. Text that matches is first read as a position.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    if (digits.match(end).hasMatch()) {
        const int position = end.toInt();
        // A number outside the pattern is not refused yet: it may be a stop_id. In a pattern of 10
        // stops "3" is index 2, while "1204" is looked up among the ids. A numeric id within 1 to
        // 10 is read as a position.
        if (position >= 1 && position <= p.stopIds.size()) {
            return position - 1;
        }
    }
    // Finds the first visit only. Where a pattern serves a stop twice, the second visit has to be
    // given as a position.
    return p.stopIds.indexOf(end);
}

/// options with the pattern of the trip that --trip names (a trip of
/// another pattern than --pattern names is a wrong choice).
Options patternOfTrip(const std::vector<Pattern>& patterns, const Options& options) {
    // Works by turning the trip into its pattern's id, so that choosePattern() needs to know
    // nothing of trips. The options of the caller are left as they were; a changed copy is
    // returned.
    if (options.trip.isEmpty()) {
        return options;
    }
    const auto p = std::find_if(patterns.begin(), patterns.end(),
                                [&](const Pattern& q) { return q.tripIds.contains(options.trip); });
    // A trip that is in trips.txt but has no stop times ends here too, since it is part of no
    // pattern.
    if (p == patterns.end()) {
        throw ChoiceError{
            findingAt(kTrips, 0,
                      Gtfs::Words::tr("route %1 has no trip %2").arg(options.route, options.trip))};
    }
    if (!options.pattern.isEmpty() && options.pattern != p->id) {
        throw ChoiceError{findingAt(kTrips, 0,
                                    Gtfs::Words::tr("trip %1 runs pattern %2, not pattern %3")
                                        .arg(options.trip, p->id, options.pattern))};
    }
    Options chosen = options;
    chosen.pattern = p->id;
    return chosen;
}

/// The arrival and departure of trip at each of its stops, in the order of
/// travel; empty for a trip without stop times.
std::vector<RunTimes::Stop> timesOfTrip(const Reader& reader, const QString& trip) {
    // An unknown trip gives -1, an index no stop time has, and so an empty list. The order of
    // travel comes from the sort in patterns(), which therefore has to run before this.
    const int index = reader.tripIndex.value(trip, -1);
    std::vector<RunTimes::Stop> out;
    for (const TimeRec& t : reader.times) {
        if (t.trip == index) {
            // The first field will be the stop's position in the end. Until timetable() sets it,
            // it carries the line in the feed, so that a message about a time can point there.
            out.push_back({t.line, t.arrival, t.departure});
        }
    }
    return out;
}

/// The timetable of the imported stops from times (whose stop field holds
/// each time's line of stop_times.txt until now), or none with a warning
/// when the feed's times cannot make one the automatic run follows.
RunTimes::Table timetable(Reader& reader, const QString& trip, std::vector<RunTimes::Stop> times) {
    // Works on its own copy. The first loop has to finish before the second starts, since it reads
    // from the stop field the line that the second overwrites.
    for (RunTimes::Stop& t : times) {
        if (t.arrival == kUnreadableTime || t.departure == kUnreadableTime) {
            reader.note(Severity::Warning,
                        findingAt(kStopTimes, t.stop,
                                  Gtfs::Words::tr("trip %1: a time that is no H:MM:SS up to %2 "
                                                  "hours; no timetable (%3) is written")
                                      .arg(trip, QString::number(RunTimes::kMaxHours),
                                           RunTimes::fileName(QStringLiteral("N")))));
            return {};
        }
    }
    // Numbers the stops from 1 in the order they have now. After takePart() the first stop of the
    // part is therefore stop 1, whatever its place in the whole pattern.
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i].stop = static_cast<int>(i) + 1;
    }
    // What the program will refuse is not written: the same reader decides.
    const RunTimes::Read check = RunTimes::parse(RunTimes::toCsv(times));
    // An empty result is not a failure of the import: the route is still made, only without a
    // timetable file, because write() adds none for an empty table.
    if (!check.ok()) {
        reader.note(Severity::Warning,
                    findingAt(kStopTimes, 0,
                              Gtfs::Words::tr("trip %1: the times give no timetable (%2): %3")
                                  .arg(trip, RunTimes::fileName(QStringLiteral("N")),
                                       check.findings.front().message)));
        return {};
    }
    reader.note(Severity::Note,
                findingAt(kStopTimes, 0,
                          Gtfs::Words::tr("the timetable (%1) takes the times of trip %2; choose "
                                          "another with --trip ID")
                              .arg(RunTimes::fileName(QStringLiteral("N")), trip)));
    return times;
}

/// Cuts pattern down to the part FROM-TO of its stop order names (both
/// ends kept). A stop_id may hold a hyphen: the first split whose two ends
/// both name a stop, FROM before TO, holds.
void takePart(Reader& reader, const QString& part, Pattern* pattern, std::vector<double>* dist,
              std::vector<RunTimes::Stop>* times) {
    // Changes all lists that run along the stop order together, so that one index still means the
    // same stop in each of them. The list of trips and their number stay those of the whole
    // pattern.
    qsizetype from = -1;
    qsizetype to = -1;
    // Tries each hyphen in turn. For "A-1-B-2" the split "A" and "1-B-2" fails if these are no
    // stops, and "A-1" and "B-2" is tried next. The loop ends as soon as to is set.
    for (qsizetype dash = part.indexOf(QLatin1Char('-')); dash >= 0 && to < 0;
         dash = part.indexOf(QLatin1Char('-'), dash + 1)) {
        const qsizetype a = stopAt(*pattern, part.left(dash));
        const qsizetype b = stopAt(*pattern, part.mid(dash + 1));
        // b > a refuses a part that runs backwards or consists of a single stop, and as a is not
        // negative it implies that b was found as well.
        if (a >= 0 && b > a) {
            from = a;
            to = b;
        }
    }
    if (to < 0) {
        throw ChoiceError{findingAt(
            QString(), 0,
            Gtfs::Words::tr("--stops %1: no part of pattern %2 (%3 stops); FROM-TO takes two "
                            "positions from 1 or stop_ids of the pattern, FROM before TO")
                .arg(part, pattern->id, QString::number(pattern->stopIds.size())))};
    }
    // Both ends are included: "3-7" gives from 2, to 6 and a count of 5.
    const qsizetype count = to - from + 1;
    const auto cut = [&](auto& v) {
        // Skips lists that do not reach the end of the part, above all an empty dist. The tail is
        // erased first: erasing the front first would move the elements, and to would no longer
        // point at the right one.
        if (static_cast<qsizetype>(v.size()) > to) {
            v.erase(v.begin() + to + 1, v.end());
            v.erase(v.begin(), v.begin() + from);
        }
    };
    const qsizetype all = pattern->stopIds.size();
    pattern->stopIds = pattern->stopIds.mid(from, count);
    cut(pattern->noPickup);
    cut(pattern->noDropOff);
    cut(*dist);
    cut(*times);
    const auto nameOf = [&](const QString& id) {
        // The lookup cannot miss, because the ids of a pattern were copied from the stops table.
        return reader.stops[static_cast<std::size_t>(reader.stopIndex.value(id))].name;
    };
    pattern->firstName = nameOf(pattern->stopIds.front());
    pattern->lastName = nameOf(pattern->stopIds.back());
    reader.note(
        Severity::Note,
        findingAt(QString(), 0,
                  Gtfs::Words::tr("stops %1 to %2 of the pattern's %3 (%4 to %5), as "
                                  "--stops asks")
                      .arg(QString::number(from + 1), QString::number(to + 1), QString::number(all),
                           pattern->stopIds.front(), pattern->stopIds.back())));
}

/// "次は、<name>です。" for every stop; the first does not step the display,
/// which stands there already when the route is set.
QByteArray tapeListOf(const std::vector<ImportedStop>& stops) {
    // Expects at least two stops, which import() has checked. The last stop would otherwise be
    // treated as the first, since that test comes first.
    std::vector<Announcements::TapeEntry> entries;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const int16_t step = i == 0 ? 0 : 1;
        // Three values by position: 1 for the first stop, 3 for the last, 2 for those between.
        // Four stops give 1, 2, 2, 3 with the steps 0, 1, 1, 1.
        const int16_t sound = i == 0 ? 1 : (i + 1 == stops.size() ? 3 : 2);
        entries.push_back(
            {QStringLiteral("次は、") + stops[i].name + QStringLiteral("です。"), step, sound});
    }
    QByteArray bytes;
    QString error;
    if (!Announcements::WriteTapeText(entries, &bytes, &error)) {
        throw FeedError{
            findingAt(QString(), 0, Gtfs::Words::tr("the announcement list: %1").arg(error))};
    }
    return bytes;
}

} // namespace

// Works in memory and leaves the target folder as it is; write() takes the result from there. The
// steps depend on each other: the route limits the trips, the trips limit the stop times, the
// pattern with its cut fixes the stops, and only then can fares be looked up between them.
Imported import(const QString& feedPath, const Options& options, const Limits& limits) {
    Imported out;
    try {
        const std::unique_ptr<Feed> feed = openFeed(feedPath, limits);
        Reader reader(*feed, out.findings);
        reader.requireFiles();
        reader.readRoutes();
        // The iterator and the reference taken from it below stay valid because readRoutes() is
        // not called again and nothing else changes these tables.
        const auto route = reader.routeIndex.constFind(options.route);
        if (route == reader.routeIndex.constEnd()) {
            throw ChoiceError{
                findingAt(kRoutes, 0,
                          Gtfs::Words::tr("no route %1; hy3tool gtfs lists the routes of the "
                                          "feed")
                              .arg(options.route))};
        }
        const RouteRec& routeRec = reader.routes[static_cast<std::size_t>(*route)];
        out.routeNumber = options.routeNumber;
        // A negative number means that the user named none. The route's short name is tried first,
        // and the first free number of the folder is the fallback. A number from the short name is
        // taken even if the folder has files of that name.
        if (out.routeNumber < 0) {
            const std::optional<int> n = numberOf(routeRec.shortName);
            out.routeNumber = n ? *n : firstFreeRouteNumber(options.folder);
            if (out.routeNumber < 0) {
                throw ChoiceError{
                    findingAt(kRoutes, 0,
                              Gtfs::Words::tr("the short name of route %1 (\"%2\") is no number "
                                              "of up to five digits and every route number is "
                                              "taken in %3; choose one with --as N")
                                  .arg(routeRec.id, routeRec.shortName, options.folder))};
            }
            if (!n) {
                reader.note(Severity::Note,
                            findingAt(kRoutes, 0,
                                      Gtfs::Words::tr("the short name of route %1 (\"%2\") is no "
                                                      "number of up to five digits: the files take "
                                                      "route number %3, the first free in the "
                                                      "folder; choose another with --as N")
                                          .arg(routeRec.id, routeRec.shortName,
                                               QString::number(out.routeNumber))));
            }
        }
        // Read only now, so that a wrong route id or a missing route number is reported before the
        // time is spent on the larger tables.
        reader.readStops();
        reader.readTrips(*route);
        if (reader.trips.empty()) {
            throw ChoiceError{
                findingAt(kTrips, 0, Gtfs::Words::tr("no trips of route %1").arg(options.route))};
        }
        reader.readStopTimes(false);
        if (reader.times.empty()) {
            throw FeedError{findingAt(
                kStopTimes, 0, Gtfs::Words::tr("no stop times of route %1").arg(options.route))};
        }
        // The list is copied out of the temporary map before that is destroyed. It has to outlive
        // the call of choosePattern(), which returns a reference into it.
        const std::vector<Pattern> patterns = reader.patterns()[*route];
        std::size_t chosen = 0;
        out.pattern = choosePattern(reader, patterns, patternOfTrip(patterns, options),
                                    options.route, &chosen);
        // Must follow patterns(), which fills distances, and uses the same index as the pattern. A
        // copy is taken because takePart() may cut it.
        std::vector<double> dist = reader.distances[*route][chosen];
        // Without --trip the timetable follows the pattern's first trip in trips.txt order. The
        // pattern always has one, since it was made from a trip.
        out.runTrip = options.trip.isEmpty() ? out.pattern.tripIds.value(0) : options.trip;
        std::vector<RunTimes::Stop> times = timesOfTrip(reader, out.runTrip);
        // Before the timetable and the count of stops: the timetable has to number the stops of
        // the part, and a pattern too long for a fare file can be made to fit this way.
        if (!options.stops.isEmpty()) {
            takePart(reader, options.stops, &out.pattern, &dist, &times);
        }
        out.runTimes = timetable(reader, out.runTrip, times);
        const qsizetype n = out.pattern.stopIds.size();
        // Two stops are the least between which a fare can exist. tapeListOf() and the distance
        // column also rely on there being a first stop and another one.
        if (n < 2 || n > kMaxStops) {
            throw FeedError{findingAt(
                kStopTimes, 0,
                Gtfs::Words::tr("pattern %1 has %2 stop(s); a fare file holds 2 to %3%4")
                    .arg(out.pattern.id, QString::number(n), QString::number(kMaxStops),
                         n > kMaxStops ? Gtfs::Words::tr("; take a part with --stops FROM-TO")
                                       : QString()))};
        }

        Readings readings;
        readings.read(reader, *feed);
        // Makes one ImportedStop for each place in the order, so a stop served twice appears
        // twice, and out.stops stays parallel to the pattern's stop ids.
        for (const QString& id : out.pattern.stopIds) {
            const StopRec& s = reader.stops[static_cast<std::size_t>(reader.stopIndex.value(id))];
            const auto parent = reader.stopIndex.constFind(s.parent);
            const StopRec* p = parent == reader.stopIndex.constEnd()
                                   ? nullptr
                                   : &reader.stops[static_cast<std::size_t>(*parent)];
            // Both the feed's name and the name to be written are kept: the second is filled in
            // below and goes into the files, the first is the key for zonesByName().
            ImportedStop stop{s.id, s.name, QString(), s.zone, QString()};
            if (stop.zone.isEmpty() && p != nullptr) {
                stop.zone = p->zone;
            }
            // From the most exact to the least: the reading of the pole itself, of its station,
            // then of the name as written. The last uses the feed's spelling, as that is what
            // translations.txt quotes.
            stop.reading = readings.byStop.value(s.id);
            if (stop.reading.isEmpty() && p != nullptr) {
                stop.reading = readings.byStop.value(p->id);
            }
            if (stop.reading.isEmpty()) {
                stop.reading = readings.byName.value(s.name);
            }
            QStringList changes;
            stop.name = nearestCp932(s.name, &changes);
            for (const QString& c : changes) {
                reader.note(Severity::Warning,
                            findingAt(kStops, 0,
                                      Gtfs::Words::tr("stop %1 \"%2\": %3").arg(s.id, s.name, c)));
            }
            // Happens when the feed gives no name or when each character of it was dropped or
            // became a space.
            if (stop.name.trimmed().isEmpty()) {
                // The stop_id in the code page's form, or the stop's place in
                // the order: a name the fare file can hold.
                QStringList idChanges;
                // The messages about the id are collected but not passed on, since the warning
                // below already shows the name that was chosen. The place is one more than the
                // stops stored so far: the third stop becomes 停留所3.
                stop.name = nearestCp932(s.id, &idChanges).trimmed();
                if (stop.name.isEmpty()) {
                    stop.name = QStringLiteral("停留所%1").arg(out.stops.size() + 1);
                }
                reader.note(Severity::Warning,
                            findingAt(kStops, 0,
                                      Gtfs::Words::tr("stop %1 has no name code page 932 can hold; "
                                                      "it is named \"%2\"")
                                          .arg(s.id, stop.name)));
            }
            out.stops.push_back(stop);
        }

        Fares fares;
        // False means that the reason has been told once already. The cells are then counted as
        // without fare but not listed pair by pair.
        const bool haveFares = fares.read(reader, *feed, options.route);
        out.rows.resize(static_cast<std::size_t>(n));
        struct Missing {
            QString from;
            QString to;
        };
        // Keeps the first pair of stops met for each pair of zones, as an example for the message.
        // missingOrder keeps the order in which they were found, which a hash does not.
        QHash<QString, Missing> missing; // by zone pair
        QStringList missingOrder;
        int wide = 0;
        const QHash<QString, QStringList> sameNames =
            options.fareByStopName ? zonesByName(reader) : QHash<QString, QStringList>();
        // An index beyond the list counts as not set, so a stop without a flag is one where people
        // board and alight.
        const auto flag = [&](const std::vector<bool>& flags, qsizetype at) {
            return static_cast<std::size_t>(at) < flags.size() &&
                   flags[static_cast<std::size_t>(at)];
        };
        // A row is the stop where a passenger gets off, a cell the stop where they got on,
        // numbered like the ticket. Only cells below the row's own number are filled: row 3 has
        // the cells 1 and 2, row 1 has none.
        for (qsizetype r = 1; r <= n; ++r) {
            RouteData::FareRow& row = out.rows[static_cast<std::size_t>(r - 1)];
            const ImportedStop& to = out.stops[static_cast<std::size_t>(r - 1)];
            row.StopName = to.name;
            row.TicketNo = static_cast<int16_t>(r);
            row.Values[kSoundColumn] = static_cast<int16_t>(r == n ? kLastStop : kOrdinaryStop);
            if (!dist.empty()) {
                // Measured from the first stop of the pattern or its part, not from where the
                // shape starts. With 500 m at the first stop and 1,750 m here the difference is
                // 1,250 m, or 12.5 units, which std::round makes 13.
                const double units =
                    std::round((dist[static_cast<std::size_t>(r - 1)] - dist[0]) / kMetresPerUnit);
                // The clamp keeps a distance that runs backwards at 0 and one too long at the
                // largest 16-bit value, where a plain cast would give a meaningless number.
                row.Values[kDistanceColumn] =
                    static_cast<int16_t>(std::clamp(units, 0.0, double{INT16_MAX}));
            }
            // Also ends at the last cell the row has. Stops boarded beyond it get no cell, which a
            // warning at the end reports.
            for (qsizetype i = 1; i < r && i <= kFareCells; ++i) {
                // Counts every cell looked at, ridden or not; the test after the loops compares
                // the other counters with it.
                ++out.fareCells;
                // Nobody boards at the one or alights at the other: no fare is due.
                if (flag(out.pattern.noPickup, i - 1) || flag(out.pattern.noDropOff, r - 1)) {
                    ++out.cellsNotRidden;
                    continue;
                }
                const ImportedStop& from = out.stops[static_cast<std::size_t>(i - 1)];
                std::optional<int> fare = haveFares ? fares.fare(from.zone, to.zone) : std::nullopt;
                // Tried only after the regular rules have failed, so it cannot change a fare that
                // the feed itself defines for the two zones.
                if (!fare && haveFares && options.fareByStopName) {
                    fare = fareOfSameNames(reader, fares, sameNames, from, to, r, i);
                }
                if (fare) {
                    row.Values[static_cast<int>(i)] = static_cast<int16_t>(*fare);
                    // 999 is the most that three digits show. The full value is still stored in
                    // the row; only the number of such cells is kept, for one warning.
                    wide += *fare > 999 ? 1 : 0;
                    continue;
                }
                ++out.cellsWithoutFare;
                // Zone ids are free text, so a character such as a hyphen might be part of one.
                // The null character separates them without that doubt, and the key can be split
                // again for the message.
                const QString key = from.zone + QChar(0) + to.zone;
                if (haveFares && !missing.contains(key)) {
                    missing.insert(key, {from.name, to.name});
                    missingOrder << key;
                }
            }
        }
        // With 10 cells, 2 of them not ridden and 8 without a fare, every cell that could have one
        // has none. A route with some fares falls through to the messages for each pair.
        if (haveFares && out.cellsWithoutFare > 0 &&
            out.cellsWithoutFare == out.fareCells - out.cellsNotRidden) {
            // Not one cell found a rule: one word for the route, not one per pair.
            reader.note(Severity::Warning,
                        findingAt(kFareRules, 0,
                                  Gtfs::Words::tr("no rule gives a fare on route %1: every fare "
                                                  "is 0")
                                      .arg(options.route)));
            missingOrder.clear();
        }
        for (qsizetype k = 0; k < missingOrder.size(); ++k) {
            // For 13 pairs, k runs from 0 to 9 with a message each, and at 10 one last line
            // reports the remaining 3.
            if (k == kMaxNamedPairs) {
                reader.note(Severity::Warning,
                            findingAt(kFareRules, 0,
                                      Gtfs::Words::tr("%1 more zone pair(s) without a fare, left 0")
                                          .arg(missingOrder.size() - kMaxNamedPairs)));
                break;
            }
            const Missing& m = missing[missingOrder[k]];
            // Gives two parts even when a zone is empty, as the separator is always there: an
            // empty part is a stop without a zone.
            const QStringList zones = missingOrder[k].split(QChar(0));
            const auto zone = [](const QString& z) {
                return z.isEmpty() ? Gtfs::Words::tr("a stop without zone_id")
                                   : Gtfs::Words::tr("zone \"%1\"").arg(z);
            };
            reader.note(Severity::Warning,
                        findingAt(kFareRules, 0,
                                  Gtfs::Words::tr("no fare from %1 to %2 (%3 to %4): left 0")
                                      .arg(zone(zones[0]), zone(zones[1]), m.from, m.to)));
        }
        if (wide > 0) {
            reader.note(Severity::Warning,
                        findingAt(QString(), 0,
                                  Gtfs::Words::tr("route %1: %2 fare(s) of 1,000 yen or more; a "
                                                  "fare cell has three digits, so each shows as "
                                                  "its last three digits (1,200 yen as 200)")
                                      .arg(options.route, QString::number(wide))));
        }
        if (dist.empty()) {
            reader.note(
                Severity::Note,
                findingAt(kStopTimes, 0,
                          Gtfs::Words::tr("no shape_dist_traveled for every stop of the pattern: "
                                          "column %1 is 0")
                              .arg(kDistanceColumn)));
        }
        // The last stop needs no cell, as nobody boards there for a further ride, so n stops use n
        // - 1 cells.
        if (n - 1 > kFareCells) {
            reader.note(
                Severity::Warning,
                findingAt(QString(), 0,
                          Gtfs::Words::tr("the route has %1 boarding stops and the panel %2 fare "
                                          "cells: tickets %3 to %1 have no cell, and their fares "
                                          "are not in the file; take a part of the stop order "
                                          "with --stops FROM-TO")
                              .arg(n - 1)
                              .arg(kFareCells)
                              .arg(kFareCells + 1)));
        }

        out.tapeList = tapeListOf(out.stops);
        // Names already given a reading. Two poles of one name would otherwise put two lines for
        // the same text into the file. Equal readings are passed over in silence, different ones
        // with a warning.
        QHash<QString, QString> written;
        for (const ImportedStop& s : out.stops) {
            if (s.reading.isEmpty()) {
                continue;
            }
            // The readings file takes a surface up to its first comma, and a
            // line starting with "#" is a comment.
            if (s.name.contains(QLatin1Char(',')) || s.name.startsWith(QLatin1Char('#'))) {
                reader.note(
                    Severity::Warning,
                    findingAt(kTranslations, 0,
                              Gtfs::Words::tr("\"%1\" cannot stand in %2 (a comma, or a # at its "
                                              "start); its reading is left out")
                                  .arg(s.name, speech::kReadingsFile)));
                continue;
            }
            // One line a reading: a line break would make a line of its own,
            // a reading for every announcement.
            if (s.reading.contains(QLatin1Char('\n')) || s.reading.contains(QLatin1Char('\r'))) {
                reader.note(
                    Severity::Warning,
                    findingAt(kTranslations, 0,
                              Gtfs::Words::tr("the reading of \"%1\" holds a line break; it "
                                              "is left out of %2")
                                  .arg(s.name, speech::kReadingsFile)));
                continue;
            }
            const auto was = written.constFind(s.name);
            if (was != written.constEnd()) {
                if (*was != s.reading) {
                    reader.note(
                        Severity::Warning,
                        findingAt(kTranslations, 0,
                                  Gtfs::Words::tr("\"%1\" has the readings %2 and %3; the first "
                                                  "is kept")
                                      .arg(s.name, *was, s.reading)));
                }
                continue;
            }
            written.insert(s.name, s.reading);
            // The surface is the name as the announcements write it, not the feed's spelling, so
            // that it matches the text it has to be found in.
            out.readings.emplace_back(s.name, s.reading);
        }
        out.routeId = options.route;
        // Set only when every step is through. The handlers below keep what has been filled so
        // far, so the other fields mean something only when ok is true.
        out.ok = true;
    } catch (const FeedError& e) {
        out.findings.push_back(e.where);
        out.ok = false;
    } catch (const ChoiceError& e) {
        out.findings.push_back(e.where);
        out.ok = false;
        out.wrongChoice = true;
    }
    return out;
}

int firstFreeRouteNumber(const QString& folder) {
    // Names in lower case, so that "5.HY3" makes 5 a number in use, just as "5.hy3" does.
    QSet<QString> taken;
    // No folder named: none is taken (QDir would read the working folder).
    for (const QString& name : folder.isEmpty()
                                   ? QStringList()
                                   : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot)) {
        taken.insert(name.toLower());
    }
    for (int n = 1; n <= kMaxRouteNumber; ++n) {
        // A number is free only if neither its fare file nor its announcement list exists, so that
        // an import does not replace half of another route.
        if (!taken.contains(fareFileName(n).toLower()) &&
            !taken.contains(tapeFileName(n).toLower())) {
            return n;
        }
    }
    // No number is left. import() asks for a negative value to tell this apart from a real number.
    return -1;
}

// Route 12 gives "12.hy3". Both firstFreeRouteNumber() and write() take the name from here, so
// that the check for a free number looks for the file that will be written.
QString fareFileName(int n) {
    return QString::number(n) + QStringLiteral(".hy3");
}

// Route 12 gives "12tp.csv".
QString tapeFileName(int n) {
    return QString::number(n) + QStringLiteral("tp.csv");
}

namespace {

/// The folder's readings file (its name matched without regard to case, as
/// the announcements look it up) with the route's readings in it: the lines
/// of other routes and of the operator stay, the route's surfaces get its
/// readings, under a comment naming the route.
bool mergeReadings(const Imported& imported, const QString& folder, QString* name,
                   QByteArray* bytes, QString* error, QStringList* notes) {
    // An existing file keeps its spelling, so that on a file system that tells case apart no
    // second file appears beside it. Nothing is written here: the new content goes back to write()
    // for its set of files.
    const QString found =
        Announcements::FindNoCase(folder + QLatin1Char('/'), speech::kReadingsFile);
    *name = found.isEmpty() ? speech::kReadingsFile : QFileInfo(found).fileName();
    const QString path = QDir(folder).filePath(*name);
    QString text;
    QByteArray bom;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (QFileInfo(path).size() > speech::readings_detail::kMaxFileBytes ||
            !file.open(QIODevice::ReadOnly)) {
            *error =
                Gtfs::Words::tr("%1: cannot be read, or larger than the %2 bytes the simulator "
                                "reads of it")
                    .arg(path, QString::number(speech::readings_detail::kMaxFileBytes));
            return false;
        }
        QByteArray old = file.readAll();
        // The byte order mark is set aside and put back in front of the result, so the file keeps
        // the form its owner gave it. Left in the text it would become part of the first line and
        // hide a match there.
        if (old.startsWith("\xEF\xBB\xBF")) {
            bom = old.left(3);
            old.remove(0, 3);
        }
        // The flag keeps a further mark at the start as a character. Dropping it would make the
        // text shorter than the bytes and upset the comparison of lengths below.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        text = utf8.decode(old);
        if (utf8.hasError()) {
            *error = Gtfs::Words::tr("%1: not UTF-8 text; left as it is").arg(path);
            return false;
        }
        // A file cut inside a character: the decoder keeps its last bytes
        // back. The operator's last line stays, without the bytes of the
        // character cut, so that the file stays UTF-8 for the next import.
        const qsizetype whole = text.toUtf8().size();
        // Valid UTF-8 has the same length after decoding and encoding again, so a shorter result
        // means that bytes at the end were held back. They are quoted in the note: a file that
        // ends in the first two bytes of か shows E3 81.
        if (whole < old.size()) {
            notes->append(
                Gtfs::Words::tr("%1: warning: the file ends inside a UTF-8 character "
                                "(bytes %2 at its end); its last line is kept without them")
                    .arg(path, QString::fromLatin1(old.mid(whole).toHex(' ').toUpper())));
        }
    }
    QString routeId = imported.routeId;
    // A quoted CSV field may contain line breaks. In the heading one would end the comment, and
    // the rest of the id would be read as an entry.
    routeId.replace(QRegularExpression(QStringLiteral("[\\r\\n]")), QStringLiteral(" "));
    // Has to come out the same for the same route on each import: the loop below finds the old
    // heading by comparing whole lines.
    const QString heading = QStringLiteral("# route %1 (%2), from hy3tool fromgtfs")
                                .arg(QString::number(imported.routeNumber), routeId);
    QSet<QString> ours;
    for (const auto& entry : imported.readings) {
        ours.insert(entry.first);
    }
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Files with CRLF are split at the LF, so the CR is removed here. The result is joined
        // with LF alone.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString t = line.trimmed();
        const qsizetype comma = t.indexOf(QLatin1Char(','));
        // Removes what this import is about to write again: its own heading and entries for its
        // surfaces, whoever wrote them. Comments, lines without a comma and lines that begin with
        // one are kept. Doing the import twice therefore does not double the lines.
        if (t == heading || (!t.startsWith(QLatin1Char('#')) && comma > 0 &&
                             ours.contains(t.left(comma).trimmed()))) {
            continue;
        }
        lines << line;
    }
    // Drops the empty string that split() leaves after a final line break, and blank lines at the
    // end, so that repeated imports do not add a gap each time. An empty file ends up with no
    // lines at all and the result starts with the heading.
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
        lines.removeLast();
    }
    QStringList ourLines{heading};
    for (const auto& [surface, reading] : imported.readings) {
        ourLines << surface + QLatin1Char(',') + reading;
    }
    const auto joined = [](const QStringList& l) {
        return (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    };
    *bytes = bom + (lines.isEmpty() ? QByteArray() : joined(lines)) + joined(ourLines);
    // The same limit that the old file had to meet, now for the merged one: a larger file would
    // not be read by the simulator.
    if (bytes->size() > speech::readings_detail::kMaxFileBytes) {
        *error = Gtfs::Words::tr("%1: would pass the %2 bytes the simulator reads of it")
                     .arg(path, QString::number(speech::readings_detail::kMaxFileBytes));
        return false;
    }
    return true;
}

} // namespace

bool write(const Imported& imported, const QString& folder, QStringList* written, QString* error,
           QStringList* notes) {
    // notes may be null, and then goes to a list that is thrown away. written and error are used
    // without a test and must point to something. written is added to only after the files are in
    // place.
    QStringList unused;
    if (notes == nullptr) {
        notes = &unused;
    }
    QByteArray hy3;
    // Encoded before the folder is made or looked at, so that rows the fare file cannot hold leave
    // the disk unchanged.
    if (!FareFile::write(imported.rows, &hy3, error)) {
        return false;
    }
    std::vector<std::pair<QString, QByteArray>> files = {
        {fareFileName(imported.routeNumber), hy3},
        {tapeFileName(imported.routeNumber), imported.tapeList},
    };
    if (!imported.runTimes.empty()) {
        files.emplace_back(RunTimes::fileName(QString::number(imported.routeNumber)),
                           RunTimes::toCsv(imported.runTimes));
    }
    // Before the readings are merged, which looks for an existing file in that folder. mkpath also
    // succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        *error = Gtfs::Words::tr("%1: cannot make the folder").arg(folder);
        return false;
    }
    // Without readings an existing readings file is not opened or rewritten at all.
    if (!imported.readings.empty()) {
        QString name;
        QByteArray bytes;
        if (!mergeReadings(imported, folder, &name, &bytes, error, notes)) {
            return false;
        }
        files.emplace_back(name, bytes);
    }
    // One set: a kill part way leaves the old files or, once all are
    // written, the new ones, never a new fare file beside an old list.
    platform::FileSet set;
    // Only collects the files; commit() does the writing. All contents, with the merged readings,
    // are complete by now, so no step that can fail for reasons of content comes between two
    // files.
    for (const auto& [name, bytes] : files) {
        set.add(QDir(folder).filePath(name), bytes);
    }
    if (const platform::WriteResult result = set.commit(); !result.ok()) {
        *error = Gtfs::Words::tr("%1; none of the files was written").arg(result.describe());
        return false;
    }
    for (const auto& file : files) {
        written->append(QDir(folder).filePath(file.first));
    }
    return true;
}

} // namespace Gtfs
