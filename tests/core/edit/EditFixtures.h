#pragma once

#include "core/route/Route.h"
#include "core/text/Cp932.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

/// A data column the routes of the edit tests mark each stop with, so that
/// a test can tell where a stop went.
inline constexpr int kIdColumn = 40;

/// The fare between the stops of ids a and b: the same either way round,
/// and different for every pair of the small routes the tests use.
inline int16_t pairFare(int a, int b) {
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    return static_cast<int16_t>(100 + hi * 20 + lo);
}

/// What a cell without a fare holds in these routes, by stop id and ticket.
inline int16_t noFareMark(int id, int ticket) {
    return static_cast<int16_t>(-(id * 100 + ticket));
}

/// A route of n stops "S1".."Sn", ticket r at row r, stop id r in kIdColumn,
/// the step sound class and distance columns set, every fare cell the
/// pair's fare and every cell without a fare its mark.
inline RouteData::Route markedRoute(int n) {
    RouteData::Route route;
    for (int r = 1; r <= n; ++r) {
        RouteData::Stop stop;
        stop.nameBytes = cp932::encode(QStringLiteral("S%1").arg(r));
        stop.ticketNo = static_cast<int16_t>(r);
        stop.columns[kIdColumn] = static_cast<int16_t>(r);
        stop.setStepSoundClass(static_cast<int16_t>(r == n ? 3 : 1));
        stop.setDistance(static_cast<int16_t>(r * 7));
        for (int t = 1; t <= RouteData::kFareColumns; ++t) {
            stop.columns[t] = t < r ? pairFare(t, r) : noFareMark(r, t);
        }
        route.stops.push_back(stop);
    }
    return route;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
