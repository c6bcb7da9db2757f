#pragma once

#include "FuzzCase.h"

#include <QDir>
#include <QString>

namespace fuzz {

/// A small GTFS-JP feed in scratchDir()/name, made once (its translations.txt
/// each time, from translations when given): two routes (one with a number
/// for a short name, one without), four stops with zones, fares and
/// readings. The cases that vary one part of a feed build on it.
inline QString smallFeed(const QString& name, const QByteArray& translations = {}) {
    const QString folder = QDir(scratchDir()).filePath(name);
    QDir().mkpath(folder);
    const auto put = [&](const char* file, const QByteArray& bytes) {
        writeScratch(name + QLatin1Char('/') + QLatin1String(file), bytes);
    };
    put("translations.txt", translations.isEmpty()
                                ? QByteArray("table_name,field_name,language,translation,"
                                             "record_id,field_value\n"
                                             "stops,stop_name,ja-Hrkt,えきまえ,A,\n"
                                             "stops,stop_name,ja-Hrkt,ほんまち,,本町\n")
                                : translations);
    // The other files once a folder: the cases never change them.
    static QStringList made;
    if (made.contains(folder)) {
        return folder;
    }
    made << folder;
    put("stops.txt", "stop_id,stop_name,zone_id\n"
                     "A,駅前,Z1\nB,本町,Z1\nC,市役所前,Z2\nD,車庫,Z2\n");
    put("routes.txt", "route_id,route_short_name,route_long_name\nR1,1,本線\nR2,緑,支線\n");
    put("trips.txt", "route_id,service_id,trip_id,direction_id,jp_pattern_id\n"
                     "R1,S,T1,0,P1\nR1,S,T2,1,P2\nR2,S,T3,0,P3\n");
    put("stop_times.txt", "trip_id,stop_id,stop_sequence,pickup_type,drop_off_type,"
                          "shape_dist_traveled\n"
                          "T1,A,1,0,0,0\nT1,B,2,0,0,500\nT1,C,3,0,0,1200\nT1,D,4,0,1,2000\n"
                          "T2,D,1,0,0,0\nT2,C,2,0,0,800\nT2,A,3,0,0,2000\n"
                          "T3,B,1,1,0,\nT3,D,2,0,0,\n");
    put("fare_attributes.txt", "fare_id,price,currency_type\nF1,170,JPY\nF2,1210,JPY\n");
    put("fare_rules.txt", "fare_id,route_id,origin_id,destination_id\n"
                          "F1,,Z1,Z1\nF1,,Z2,Z2\nF2,R1,Z1,Z2\n");
    return folder;
}

} // namespace fuzz
