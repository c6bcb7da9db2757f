#pragma once

#include "cli/Hy3Tool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>
#include <zip.h>

/// The project's sample feed, and copies of it to spoil.
inline QString sampleFeed() {
    return QStringLiteral(FARE417_SAMPLES "/gtfs/midoridai");
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool putBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

/// Copies the sample feed into folder (made when missing).
inline bool copySampleFeed(const QString& folder) {
    QDir().mkpath(folder);
    const QDir from(sampleFeed());
    for (const QString& name : from.entryList(QDir::Files)) {
        QFile::remove(QDir(folder).filePath(name));
        if (!QFile::copy(from.filePath(name), QDir(folder).filePath(name))) {
            return false;
        }
    }
    return true;
}

/// One table of the sample as rows of named fields. The sample is written
/// without quotes, so a plain split reads it; the test does not lean on the
/// reader it checks.
using TableRows = std::vector<QHash<QString, QString>>;
inline TableRows readSampleTable(const QString& folder, const QString& name) {
    QString text = QString::fromUtf8(fileBytes(QDir(folder).filePath(name)));
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList header = lines.takeFirst().split(QLatin1Char(','));
    TableRows rows;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(','));
        QHash<QString, QString> row;
        for (qsizetype i = 0; i < header.size(); ++i) {
            row.insert(header[i], fields.value(i));
        }
        rows.push_back(row);
    }
    return rows;
}

/// Zips the files of folder into zipPath, under prefix inside the zip.
inline bool zipFolder(const QString& folder, const QString& zipPath, const QString& prefix) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (z == nullptr) {
        return false;
    }
    std::vector<QByteArray> keep; // zip_source_buffer reads at close
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        keep.push_back(fileBytes(dir.filePath(name)));
        zip_source_t* s = zip_source_buffer(z, keep.back().constData(),
                                            static_cast<zip_uint64_t>(keep.back().size()), 0);
        if (s == nullptr ||
            zip_file_add(z, (prefix + name).toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

/// A deflate stream of count zero bytes, made without a compressor: one
/// literal 0 and then copies of 258 bytes at distance 1, in a block of the
/// fixed codes. About 13 bits for every 258 bytes.
inline QByteArray deflatedZeros(qint64 count) {
    QByteArray out;
    uint32_t acc = 0;
    int bits = 0;
    const auto put = [&](uint32_t value, int n) { // LSB first
        acc |= value << bits;
        bits += n;
        while (bits >= 8) {
            out.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    const auto code = [&](uint32_t c, int n) { // a Huffman code, its top bit first
        uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) {
            reversed |= ((c >> i) & 1U) << (n - 1 - i);
        }
        put(reversed, n);
    };
    put(1, 1);     // the last block
    put(1, 2);     // fixed codes
    code(0x30, 8); // literal 0
    qint64 left = count - 1;
    while (left >= 258) {
        code(0xC5, 8); // length 258 (code 285)
        code(0, 5);    // distance 1
        left -= 258;
    }
    while (left-- > 0) {
        code(0x30, 8);
    }
    code(0, 7); // end of block
    put(0, 7);  // flush
    return out;
}

/// A zip of one file whose data inflates to inflated zero bytes while the
/// zip says it holds declared bytes.
inline QByteArray zipBomb(const QByteArray& name, qint64 inflated, qint64 declared) {
    const QByteArray data = deflatedZeros(inflated);
    QByteArray z;
    const auto u16 = [&z](uint32_t v) {
        z.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const auto header = [&](bool central) {
        u32(central ? 0x02014b50 : 0x04034b50);
        if (central) {
            u16(20); // made by
        }
        u16(20); // needed to extract
        u16(0);  // flags
        u16(8);  // deflate
        u16(0);  // time
        u16(0);  // date
        u32(0);  // crc-32: never reached, the size stops the reading first
        u32(static_cast<uint32_t>(data.size()));
        u32(static_cast<uint32_t>(declared));
        u16(static_cast<uint32_t>(name.size()));
        u16(0); // extra field
        if (central) {
            u16(0); // comment
            u16(0); // disk
            u16(0); // internal attributes
            u32(0); // external attributes
            u32(0); // offset of the local header
        }
        z.append(name);
    };
    header(false);
    z.append(data);
    const auto centralAt = static_cast<uint32_t>(z.size());
    header(true);
    const auto centralSize = static_cast<uint32_t>(z.size()) - centralAt;
    u32(0x06054b50);
    u16(0);
    u16(0);
    u16(1);
    u16(1);
    u32(centralSize);
    u32(centralAt);
    u16(0);
    return z;
}

struct ToolResult {
    int code = -1;
    QString out;
    QString err;
};

/// Runs hy3tool with args.
inline ToolResult runTool(const QStringList& args) {
    QByteArray in;
    QByteArray out;
    QByteArray err;
    QBuffer inBuf(&in);
    QBuffer outBuf(&out);
    QBuffer errBuf(&err);
    inBuf.open(QIODevice::ReadOnly);
    outBuf.open(QIODevice::WriteOnly);
    errBuf.open(QIODevice::WriteOnly);
    ToolResult r;
    r.code = Hy3Tool::run(args, {&inBuf, &outBuf, &errBuf});
    r.out = QString::fromUtf8(out);
    r.err = QString::fromUtf8(err);
    return r;
}
