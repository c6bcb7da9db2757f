/*
 * Prices a block of fare cells by a flat, stepped or distance rule and returns the outcome as a
 * preview, leaving the route as it is. previewRule first lets refusal reject unusable rules,
 * because Pricer relies on its checks, then prices each cell that FareCells says can hold a fare.
 * A fare too large for the data cancels the whole preview, while doubtful but storable results
 * only add notes.
 */
#include "core/edit/FareRules.h"

#include "core/route/FareCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>

namespace RouteEdit {

namespace {

constexpr int kYenStep = 10;
constexpr int64_t kLargestFare = std::numeric_limits<int16_t>::max();
/// The widest fare a cell of FareCheck::kCellDigits digits shows whole.
constexpr int64_t kWidestShown = 999;

// Up turns 181 into 190 and leaves 180; the other rounding turns 184 into 180 and 185 into 190.
// This holds for fares from 0 up, since integer division cuts towards zero.
int64_t roundedToTen(int64_t fare, Rounding rounding) {
    const int64_t add = rounding == Rounding::Up ? kYenStep - 1 : kYenStep / 2;
    return (fare + add) / kYenStep * kYenStep;
}

/// Whole steps of size begun in units (0 for none).
int64_t stepsBegun(int64_t units, int64_t size) {
    // A step counts as soon as it is begun: with size 10, 20 units give 2 steps and 21 give 3.
    // size must be at least 1, which refusal ensures.
    return units <= 0 ? 0 : (units + size - 1) / size;
}

/// The rule's fare from the boarding row to the alighting row.
class Pricer {
public:
    Pricer(const RouteData::Route& route, const FareRule& rule) : route_(route), rule_(rule) {
        if (const auto* s = std::get_if<StepFare>(&rule);
            s != nullptr && s->per == StepUnit::Section) {
            // Section of each row: the count of section starts up to it.
            const std::set<int> starts(s->sectionStarts.begin(), s->sectionStarts.end());
            section_.assign(static_cast<std::size_t>(route.stopCount()) + 1, 0);
            int current = 1;
            for (int r = 1; r <= route.stopCount(); ++r) {
                // Starts at rows 3 and 5 of six stops give sections 1, 1, 2, 2, 3, 3. A start at
                // row 1 adds nothing, as section 1 begins there anyway, and the set makes
                // duplicates count once.
                current += (r > 1 && starts.count(r) != 0) ? 1 : 0;
                section_[static_cast<std::size_t>(r)] = current;
            }
        }
    }

    int64_t fare(int boarding, int alighting) const {
        if (const auto* f = std::get_if<FlatFare>(&rule_)) {
            return f->fare;
        }
        if (const auto* s = std::get_if<StepFare>(&rule_)) {
            // Sections are counted with both ends, so a ride within one section counts 1, while
            // stops are counted as the difference of rows. With the sections above, row 2 to row 5
            // counts 3; if covered is 1, two steps are added to base.
            const int64_t count = s->per == StepUnit::Stop
                                      ? alighting - boarding
                                      : section_[static_cast<std::size_t>(alighting)] -
                                            section_[static_cast<std::size_t>(boarding)] + 1;
            return s->base + int64_t{s->step} * std::max<int64_t>(0, count - s->covered);
        }
        const auto& d = std::get<DistanceFare>(rule_);
        // The absolute value keeps a distance that falls along the route from giving negative
        // units.
        const int64_t units =
            std::abs(int64_t{route_.stop(alighting).distance()} - route_.stop(boarding).distance());
        // With base 180 for 20 units and 21 for each further 10, a ride of 41 units begins 3 steps
        // and costs 243, which becomes 250 rounded up and 240 otherwise.
        const int64_t fare =
            d.base + int64_t{d.step} * stepsBegun(units - d.baseUnits, d.stepUnits);
        return roundedToTen(fare, d.rounding);
    }

private:
    // Both are references, so a Pricer must not outlive the route and the rule it was made from.
    const RouteData::Route& route_;
    const FareRule& rule_;
    std::vector<int> section_; // by row
};

/// Why the rule cannot be used, or empty.
QString refusal(const RouteData::Route& route, const FareRule& rule) {
    if (const auto* f = std::get_if<FlatFare>(&rule)) {
        return f->fare < 0 ? QStringLiteral("運賃は 0 円以上にしてください") : QString();
    }
    if (const auto* s = std::get_if<StepFare>(&rule)) {
        if (s->base < 0 || s->step < 0) {
            return QStringLiteral("基本運賃と加算額は 0 円以上にしてください");
        }
        if (s->covered < 0) {
            return QStringLiteral("基本運賃の範囲は 0 以上にしてください");
        }
        for (int row : s->sectionStarts) {
            if (row < 1 || row > route.stopCount()) {
                return QStringLiteral(
                           "区間の始まり %1 は 1 から %2 までの停留所の番号ではありません")
                    .arg(row)
                    .arg(route.stopCount());
            }
        }
        return {};
    }
    const auto& d = std::get<DistanceFare>(rule);
    if (d.base < 0 || d.step < 0) {
        return QStringLiteral("基本運賃と加算額は 0 円以上にしてください");
    }
    if (d.baseUnits < 0) {
        return QStringLiteral("基本運賃の距離は 0 以上にしてください");
    }
    if (d.stepUnits < 1) {
        return QStringLiteral("加算の距離は 0.1 km 以上にしてください");
    }
    return {};
}

} // namespace

RulePreview previewRule(const RouteData::Route& route, const FareRule& rule, const QRect& scope) {
    RulePreview out;
    const QRect all = fareBlock(route.stopCount());
    // A null scope means the whole grid; any other is cut to the fare cells, so the loops below
    // never leave the grid.
    out.cells = scope.isNull() ? all : scope.intersected(all);
    out.before = FareGrid::of(route);
    out.after = out.before;
    out.error = refusal(route, rule);
    if (!out.error.isEmpty()) {
        return out;
    }
    // Happens when the scope lies wholly outside the fare columns or rows, or the route has no
    // stops.
    if (out.cells.isEmpty()) {
        out.error = QStringLiteral("運賃の欄が選ばれていません");
        return out;
    }
    const FareCells cells(route);
    const Pricer pricer(route, rule);
    int wide = 0;
    for (int r = out.cells.top(); r <= out.cells.bottom(); ++r) {
        for (int t = out.cells.left(); t <= out.cells.right(); ++t) {
            // A cell that cannot hold a fare is set to 0, which also clears a value left there and
            // counts as a change.
            int64_t fare = 0;
            if (cells.holdsFare(r, t)) {
                fare = pricer.fare(cells.boardingRow(t), r);
                // Must be tested before the cast to int16_t below, which would turn a larger fare
                // into a different number.
                if (fare > kLargestFare) {
                    out.error =
                        QStringLiteral("%1 行目、整理券 %2 の運賃が %3 円になり、運賃データに"
                                       "入る %4 円を超えます")
                            .arg(r)
                            .arg(t)
                            .arg(fare)
                            .arg(kLargestFare);
                    // Takes back the cells already priced, so a failed preview shows no partial
                    // result.
                    out.after = out.before;
                    out.changed = 0;
                    return out;
                }
                wide += fare > kWidestShown ? 1 : 0;
            }
            const auto v = static_cast<int16_t>(fare);
            out.changed += v != out.before.at(r, t) ? 1 : 0;
            out.after.set(r, t, v);
        }
    }
    if (std::holds_alternative<DistanceFare>(rule)) {
        // Looks at the whole route, not just the scope, and reports only the first place where the
        // distance falls. The preview still succeeds.
        for (int r = 2; r <= route.stopCount(); ++r) {
            if (route.stop(r).distance() < route.stop(r - 1).distance()) {
                out.notes << QStringLiteral(
                                 "%1 行目の距離 (%2) が前の停留所 (%3) より短くなっています")
                                 .arg(r)
                                 .arg(route.stop(r).distance())
                                 .arg(route.stop(r - 1).distance());
                break;
            }
        }
    }
    if (wide > 0) {
        out.notes << QStringLiteral("%1 か所の運賃が 1000 円以上で、%2 桁の運賃表示には下の桁しか"
                                    "出ません")
                         .arg(wide)
                         .arg(FareCheck::kCellDigits);
    }
    out.ok = true;
    return out;
}

std::vector<int> mainStopSections(const RouteData::Route& route) {
    std::vector<int> starts;
    // Row 1 is left out because it opens the first section in any case. The rows returned all lie
    // within the route, so they pass refusal as sectionStarts.
    for (int r = 2; r <= route.stopCount(); ++r) {
        if (route.stop(r).stepSoundClass() == kMainStopClass) {
            starts.push_back(r);
        }
    }
    return starts;
}

} // namespace RouteEdit
