#include "core/edit/FareRules.h"

#include "core/edit/EditFixtures.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using RouteEdit::DistanceFare;
using RouteEdit::FareGrid;
using RouteEdit::FlatFare;
using RouteEdit::previewRule;
using RouteEdit::Rounding;
using RouteEdit::StepFare;
using RouteEdit::StepUnit;

RouteData::Route sample(const char* name) {
    return RouteData::Route::fromFareFile(
        readFile(QStringLiteral(FARE417_SAMPLES "/") + QString::fromUtf8(name)));
}

/// Every fare cell of the preview's result, the cells without a fare 0.
void expectGrid(const RouteEdit::RulePreview& p, int rows,
                const std::function<int(int boarding, int alighting)>& fare) {
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_EQ(p.after.rows(), rows);
    for (int r = 1; r <= rows; ++r) {
        for (int t = 1; t <= RouteData::kFareColumns; ++t) {
            SCOPED_TRACE(testing::Message() << "row " << r << " ticket " << t);
            EXPECT_EQ(p.after.at(r, t), t < r ? fare(t, r) : 0);
        }
    }
}

// The demo routes were made by distance: route 12 charges 180 yen up to 3 km
// and 30 yen for each kilometre begun beyond, route 0 170 yen up to 1.5 km
// and 20 yen for each 0.7 km begun. The rule gives their fare files' grids
// back cell for cell from column 32 alone.
TEST(FareRules, TheDistanceRuleGivesBackTheDemoRoutes) {
    struct Case {
        const char* file;
        DistanceFare rule;
    };
    const Case cases[] = {
        {"12.hy3", DistanceFare{180, 30, 30, 10, Rounding::Nearest}},
        {"12.hy3", DistanceFare{180, 30, 30, 10, Rounding::Up}},
        {"0.hy3", DistanceFare{170, 15, 20, 7, Rounding::Nearest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RouteData::Route route = sample(c.file);
        ASSERT_GE(route.stopCount(), 10);
        const RouteEdit::RulePreview p = previewRule(route, c.rule);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_EQ(p.after, FareGrid::of(route));
        EXPECT_EQ(p.changed, 0);
        EXPECT_EQ(p.cells, QRect(1, 1, 30, route.stopCount()));
    }
}

// Distance counts whole steps begun, then the sum is rounded to 10 yen: to
// the nearest (5 up) or up.
TEST(FareRules, DistanceFaresRoundToTenYen) {
    RouteData::Route route = markedRoute(6);
    const int distance[] = {0, 10, 11, 20, 31, 45}; // 100 m units
    for (int r = 1; r <= 6; ++r) {
        route.stop(r).setDistance(static_cast<int16_t>(distance[r - 1]));
    }
    struct Case {
        const char* what;
        DistanceFare rule;
        int from1[5]; ///< the fares from stop 1 to stops 2..6
    };
    const Case cases[] = {
        // 1 km covered, 35 yen a km begun: 0 / 0.1 / 1.0 / 2.1 / 3.5 km beyond
        {"nearest", DistanceFare{150, 10, 35, 10, Rounding::Nearest}, {150, 190, 190, 260, 290}},
        {"up", DistanceFare{150, 10, 35, 10, Rounding::Up}, {150, 190, 190, 260, 290}},
        {"nearest, odd base",
         DistanceFare{172, 10, 0, 10, Rounding::Nearest},
         {170, 170, 170, 170, 170}},
        {"up, odd base", DistanceFare{172, 10, 0, 10, Rounding::Up}, {180, 180, 180, 180, 180}},
        {"half rounds up",
         DistanceFare{175, 10, 0, 10, Rounding::Nearest},
         {180, 180, 180, 180, 180}},
        {"a step of 0.5 km",
         DistanceFare{100, 0, 5, 5, Rounding::Nearest},
         {110, 120, 120, 140, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RouteEdit::RulePreview p = previewRule(route, c.rule);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        for (int r = 2; r <= 6; ++r) {
            EXPECT_EQ(p.after.at(r, 1), c.from1[r - 2]) << "to stop " << r;
        }
    }
    // Between two later stops the distance is their difference: 4.5 - 1.1 km.
    const RouteEdit::RulePreview p =
        previewRule(route, DistanceFare{150, 10, 35, 10, Rounding::Up});
    EXPECT_EQ(p.after.at(6, 3), 260);
}

// Base plus a step per stop ridden or per section touched; the base covers
// as many stops or sections as the rule says.
TEST(FareRules, StepFaresCountStopsOrSections) {
    constexpr int n = 9;
    const RouteData::Route route = markedRoute(n);
    expectGrid(previewRule(route, StepFare{150, 10, StepUnit::Stop, 1, {}}), n,
               [](int b, int a) { return 150 + 10 * (a - b - 1); });
    expectGrid(previewRule(route, StepFare{150, 10, StepUnit::Stop, 3, {}}), n,
               [](int b, int a) { return 150 + 10 * std::max(0, a - b - 3); });
    // Sections 1-3, 4-6, 7-9.
    const auto section = [](int row) { return (row - 1) / 3; };
    expectGrid(previewRule(route, StepFare{200, 40, StepUnit::Section, 1, {7, 4}}), n,
               [&](int b, int a) { return 200 + 40 * (section(a) - section(b)); });
    expectGrid(previewRule(route, StepFare{200, 40, StepUnit::Section, 2, {4, 7}}), n,
               [&](int b, int a) { return 200 + 40 * std::max(0, section(a) - section(b) - 1); });
    expectGrid(previewRule(route, FlatFare{210}), n, [](int, int) { return 210; });
}

// The main stops of column 31 open sections.
TEST(FareRules, MainStopsOpenSections) {
    RouteData::Route route = markedRoute(6);
    route.stop(1).setStepSoundClass(2); // row 1 opens one anyway
    route.stop(3).setStepSoundClass(2);
    route.stop(5).setStepSoundClass(2);
    EXPECT_EQ(RouteEdit::mainStopSections(route), (std::vector<int>{3, 5}));
    EXPECT_EQ(RouteEdit::mainStopSections(sample("0.hy3")), (std::vector<int>{4, 7}));
}

// A scope limits the rule to its fare cells; the rest stays as it was, and
// the count of changes covers the scope alone.
TEST(FareRules, AScopeLimitsTheRule) {
    const RouteData::Route route = markedRoute(8);
    const QRect scope(2, 5, 2, 3); // rows 5-7, tickets 2-3
    const RouteEdit::RulePreview p = previewRule(route, FlatFare{500}, scope);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.cells, scope);
    EXPECT_EQ(p.changed, 6);
    for (int r = 1; r <= 8; ++r) {
        for (int t = 1; t <= RouteData::kFareColumns; ++t) {
            EXPECT_EQ(p.after.at(r, t), scope.contains(t, r) ? 500 : p.before.at(r, t));
        }
    }
    // A scope partly outside the grid is cut to it.
    EXPECT_EQ(previewRule(route, FlatFare{500}, QRect(25, 7, 10, 10)).cells, QRect(25, 7, 6, 2));
}

// What a rule cannot give is said before anything changes; what the user
// should know of a good result is noted.
TEST(FareRules, RefusalsAndNotes) {
    RouteData::Route route = markedRoute(5);
    struct Case {
        const char* what;
        RouteEdit::FareRule rule;
        QString says;
    };
    const Case refused[] = {
        {"negative flat", FlatFare{-10}, QStringLiteral("0 円以上")},
        {"negative step", StepFare{100, -10, StepUnit::Stop, 1, {}}, QStringLiteral("0 円以上")},
        {"section outside", StepFare{100, 10, StepUnit::Section, 1, {6}},
         QStringLiteral("区間の始まり 6")},
        {"no step distance", DistanceFare{100, 10, 10, 0, Rounding::Up}, QStringLiteral("0.1 km")},
        {"too large for the file", StepFare{32000, 400, StepUnit::Stop, 1, {}},
         QStringLiteral("32767")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const RouteEdit::RulePreview p = previewRule(route, c.rule);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.error.contains(c.says)) << p.error.toStdString();
        EXPECT_EQ(p.after, p.before);
    }
    route.stop(4).setDistance(3);
    const RouteEdit::RulePreview down =
        previewRule(route, DistanceFare{100, 0, 10, 10, Rounding::Up});
    ASSERT_TRUE(down.ok);
    ASSERT_EQ(down.notes.size(), 1);
    EXPECT_TRUE(down.notes[0].contains(QStringLiteral("4 行目"))) << down.notes[0].toStdString();
    const RouteEdit::RulePreview wide = previewRule(route, FlatFare{1200});
    ASSERT_TRUE(wide.ok);
    ASSERT_EQ(wide.notes.size(), 1);
    EXPECT_TRUE(wide.notes[0].startsWith(QStringLiteral("10 か所"))) << wide.notes[0].toStdString();
}

} // namespace
