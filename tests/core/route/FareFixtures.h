#pragma once

#include "core/route/FareFile.h"
#include "core/route/RunState.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

/// Builds the bytes of fare files field by field, for files the writer would
/// never make (wrong counts, cut-off records, trailing bytes).
struct Hy3Bytes {
    QByteArray bytes;
    Hy3Bytes& i16(int v) {
        bytes.append(static_cast<char>(v & 0xFF));
        bytes.append(static_cast<char>((v >> 8) & 0xFF));
        return *this;
    }
    Hy3Bytes& raw(const QByteArray& b) {
        bytes.append(b);
        return *this;
    }
    /// A whole record: name bytes with their length, the ticket, 150 values of
    /// which the first ones are given.
    Hy3Bytes& record(const QByteArray& name, int ticket, std::vector<int> values = {}) {
        i16(static_cast<int>(name.size())).raw(name).i16(ticket);
        values.resize(RouteData::kDataColumns, 0);
        for (int v : values) {
            i16(v);
        }
        return *this;
    }
};

/// A route of n stops whose every field tells its row and the route's tag.
inline std::vector<RouteData::FareRow> makeRoute(int n, int tag) {
    std::vector<RouteData::FareRow> rows(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) {
        RouteData::FareRow& row = rows[static_cast<std::size_t>(r - 1)];
        row.StopName = QStringLiteral("停留所%1-%2").arg(tag).arg(r);
        row.TicketNo = static_cast<int16_t>(r);
        for (int i = 1; i <= RouteData::kDataColumns; ++i) {
            row.Values[i] = static_cast<int16_t>(tag * 100 + (r * 7 + i) % 97 - 1);
        }
    }
    return rows;
}

inline QByteArray routeBytes(const std::vector<RouteData::FareRow>& rows) {
    QByteArray bytes;
    QString error;
    if (!FareFile::write(rows, &bytes, &error)) {
        return QByteArray();
    }
    return bytes;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
