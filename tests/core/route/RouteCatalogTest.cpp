/*
 * Checks how RouteCatalog::list turns a folder into entries, first on the sample routes and then
 * on a temporary folder filled with good, empty and unrelated files. Entries are addressed by
 * index, so both tests also fix the order of the result: "0" before "12" and "5" before "7". A
 * route with findings stays in the list and carries them.
 */
#include "core/route/RouteCatalog.h"

#include "core/route/FareFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RouteCatalog, TheSamplesShowBothRoutesWithTheirFirstAndLastStops) {
    const std::vector<RouteCatalog::Entry> routes =
        RouteCatalog::list(QStringLiteral(FARE417_SAMPLES));
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].route, QStringLiteral("0"));
    EXPECT_EQ(routes[1].route, QStringLiteral("12"));
    EXPECT_EQ(routes[1].stops, 30);
    EXPECT_EQ(routes[1].firstStop, QStringLiteral("みどり台駅北口"));
    EXPECT_FALSE(routes[1].lastStop.isEmpty());
    for (const RouteCatalog::Entry& e : routes) {
        EXPECT_TRUE(e.findings.empty()) << e.route.toStdString();
        EXPECT_TRUE(e.hasAnnouncements) << e.route.toStdString();
        EXPECT_GE(e.stops, 2);
    }
}

// Files the route set refuses are listed with the reason it would give;
// what is no fare file is not listed.
TEST(RouteCatalog, FilesThatDoNotLoadSayWhy) {
    QTemporaryDir dir;
    // Four names go in and two come out: notes.hy3 holds a good route but has no number for a
    // name, and 9.hy3 is a folder.
    ASSERT_TRUE(writeBytes(dir.filePath("7.HY3"), routeBytes(makeRoute(3, 1))));
    ASSERT_TRUE(writeBytes(dir.filePath("5.hy3"), routeBytes({})));
    ASSERT_TRUE(writeBytes(dir.filePath("notes.hy3"), routeBytes(makeRoute(3, 1))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("9.hy3")));
    const std::vector<RouteCatalog::Entry> routes = RouteCatalog::list(dir.path());
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].route, QStringLiteral("5"));
    ASSERT_EQ(routes[0].findings.size(), 1u);
    EXPECT_EQ(routes[0].findings[0].message,
              QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります..."));
    // Compared as QFileInfo so that two spellings of one path count as equal.
    EXPECT_EQ(QFileInfo(routes[0].findings[0].file), QFileInfo(dir.filePath("5.hy3")));
    EXPECT_EQ(routes[1].route, QStringLiteral("7"));
    EXPECT_TRUE(routes[1].findings.empty());
    EXPECT_EQ(routes[1].stops, 3);
    EXPECT_FALSE(routes[1].hasAnnouncements);
}

} // namespace
