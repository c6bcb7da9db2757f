#pragma once

#include "core/edit/FareGrid.h"
#include "core/route/Route.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

/// Rules that fill the fare grid, as fares on real routes follow them. A
/// rule gives the fare of every cell that can hold one (see FareCells) from
/// the boarding stop (the one that issues the cell's ticket) and the
/// alighting stop (the cell's row); the cells that cannot hold one get 0, as
/// the unit expects them. Each rule is first a preview, the grid before and
/// after, which the document applies as one change.
namespace RouteEdit {

/// The same fare for every ride.
struct FlatFare {
    int fare = 0;
};

/// What a step of StepFare counts.
enum class StepUnit {
    Stop,    ///< each stop ridden past the boarding stop
    Section, ///< each fare section entered past the boarding one
};

/// A base fare and a step for each further stop or section.
///
/// Per stop the count is the stops ridden (the alighting row less the
/// boarding row); per section the count is the sections the ride touches,
/// its boarding and alighting sections included. A section is a run of
/// consecutive stops: sectionStarts are the rows that open one (row 1 always
/// does). The fare file has no sections of its own, so they come with the
/// rule; mainStopSections() proposes the ones the route's step sound column
/// marks.
struct StepFare {
    int base = 0;
    int step = 0;
    StepUnit per = StepUnit::Stop;
    /// The stops or sections the base fare covers.
    int covered = 1;
    std::vector<int> sectionStarts;
};

/// How DistanceFare rounds a fare to 10 yen.
enum class Rounding {
    Nearest, ///< to the nearest 10 yen, 5 up (四捨五入)
    Up,      ///< up to the next 10 yen (切り上げ)
};

/// A fare by the distance between the two stops, from column 32 (the
/// distance from the first stop, in units of 100 m): the base fare up to
/// baseUnits, and step more for each stepUnits begun beyond (a kilometre:
/// 10 units), the sum rounded to 10 yen.
///
/// Distances are counted in whole steps begun, as bus fares by distance are
/// (a ride of 3.1 km beyond the first 3 pays one step); the rounding then
/// makes a base or step that is not a multiple of 10 yen a fare the fare
/// boxes take.
struct DistanceFare {
    int base = 0;
    int baseUnits = 0;
    int step = 0;
    int stepUnits = 10;
    Rounding rounding = Rounding::Nearest;
};

using FareRule = std::variant<FlatFare, StepFare, DistanceFare>;

/// A rule's grid beside the route's, before anything changes.
struct RulePreview {
    bool ok = false;
    /// Why the rule gives no grid, as the editor says it.
    QString error;
    /// The cells the rule fills: the fare cells of scope.
    QRect cells;
    FareGrid before; ///< the fares of the route as the preview found them
    FareGrid after;  ///< before with the cells filled by the rule
    int changed = 0; ///< cells whose fare differs
    /// What the user should know of the result (a distance that goes down
    /// along the route, a fare wider than its cell), as the editor says it.
    QStringList notes;
};

/// The preview of rule over the fare cells of scope (empty: every fare
/// cell of the route).
RulePreview previewRule(const RouteData::Route& route, const FareRule& rule,
                        const QRect& scope = QRect());

/// The sections a route's step sound column suggests: a new section opens
/// at each main stop, the stops whose step sound class (column 31) is 2, as
/// the demo routes mark stations, the town hall and the like. Row 1 is
/// always a start and is not listed.
std::vector<int> mainStopSections(const RouteData::Route& route);

/// Step sound class of a main stop.
inline constexpr int kMainStopClass = 2;

} // namespace RouteEdit
