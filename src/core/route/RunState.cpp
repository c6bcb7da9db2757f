#include "core/route/RunState.h"

#include "core/platform/RegularFile.h"
#include "core/route/FareFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cmath>

namespace RouteData {

namespace {

const QString kFareFileSuffix = QStringLiteral(".hy3");

/// The 16-bit integer of a cell value, converted the way the platform converts
/// a variant: numbers and numeric text round half to even, empty is 0.
int16_t toInt16(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
        throw RunError(platform::err::kTypeMismatch);
    }
    const double rounded = std::nearbyint(d);
    if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) {
        throw RunError(platform::err::kOverflow);
    }
    return static_cast<int16_t>(rounded);
}

/// The file a path names, its file name matched without regard to case inside
/// its folder, as the original platform's file system matches it.
QString findFareFile(const QString& path) {
    const QFileInfo wanted(path);
    const QDir dir = wanted.dir();
    if (!dir.exists()) {
        throw RunError(platform::err::kPathNotFound);
    }
    QFileInfo found;
    if (wanted.exists()) {
        found = wanted;
    } else {
        const QStringList entries = dir.entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& entry : entries) {
            if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) {
                found = QFileInfo(dir.filePath(entry));
                break;
            }
        }
    }
    if (found.filePath().isEmpty() || !found.exists()) {
        throw RunError(platform::err::kFileNotFound);
    }
    if (found.isDir()) {
        throw RunError(platform::err::kPathFileAccess);
    }
    return found.filePath();
}

QByteArray readFareFile(const QString& path) {
    // Nothing past the largest table that can be loaded is ever looked at.
    // Only a regular file is read: a FIFO or a device under the route's name
    // is refused like a folder, instead of blocking the route set.
    const platform::FileBytes file = platform::readRegularFile(path, FareFile::kMaxLoadedBytes);
    switch (file.status) {
    case platform::FileRead::Ok:
        return file.bytes;
    case platform::FileRead::Missing:
        throw RunError(platform::err::kFileNotFound);
    case platform::FileRead::Unreadable:
        throw RunError(file.error == EACCES || file.error == EPERM
                           ? platform::err::kPermissionDenied
                           : platform::err::kPathFileAccess);
    case platform::FileRead::NotRegular:
        throw RunError(platform::err::kPathFileAccess);
    case platform::FileRead::ReadFailed:
        break;
    }
    throw RunError(platform::err::kDeviceIo);
}

LoadResult refused(const QString& path, const QString& message) {
    platform::Finding refusal = platform::finding(platform::Severity::Error, message);
    refusal.file = path;
    return LoadResult{false, {refusal}};
}

} // namespace

QString failureMessage(const RunError& error) {
    if (error.number() == platform::err::kFileNotFound) {
        return QStringLiteral("指定した系統のデータがありません...");
    }
    return error.description();
}

QString countZeroMessage() {
    return QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
}

QString sectionTooLargeMessage() {
    return QStringLiteral("指定した区間はデータの数よりも多いです...\r\n"
                          "  解決法：正しい区間を入力して下さい.");
}

QString countTooLargeMessage() {
    return QStringLiteral("指定した系統はデータの数が301を超えています...\r\n"
                          "  解決法：データの数を301以下にして下さい.");
}

void RunState::SetFareCell(int row, int column, const QVariant& value) {
    FareRow& target = FareTable[row];
    if (column == kNameColumn) {
        target.StopName = value.toString();
    } else if (column == kTicketColumn) {
        target.TicketNo = toInt16(value);
    } else if (column >= kFirstValueColumn) {
        target.Values[column - 2] = toInt16(value);
    } else {
        throw RunError(platform::err::kSubscript);
    }
}

void RunState::ClearFareTable() {
    FareTable = FareRows{};
}

QString FolderWithSeparator(const QString& folder) {
    const QChar separator = QDir::separator();
    if (folder.isEmpty() || folder.endsWith(separator) || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + separator;
}

QString RouteNumberText(const QString& routeText) {
    // Only digits reach the file name, so no route text can lead the path elsewhere.
    QString digits;
    for (const QChar c : routeText.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            break;
        }
        if (!(digits.isEmpty() && c == QLatin1Char('0'))) {
            digits.append(c);
        }
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

LoadResult RunState::LoadFareFile(const QString& folder, const QString& routeNumber,
                                  int16_t section) {
    // The file as the route names it, until it is found under its own name.
    QString path = folder + RouteNumberText(routeNumber) + kFareFileSuffix;
    try {
        path = findFareFile(path);
        const QByteArray bytes = readFareFile(path);
        const FareFile::Parsed file = FareFile::parse(bytes);
        const int16_t count = file.count;
        if (count == 0) {
            return refused(path, countZeroMessage());
        }
        if (count == INT16_MIN) {
            // The count cannot have 1 taken away in 16 bits.
            throw RunError(platform::err::kOverflow);
        }
        if (static_cast<int16_t>(count - 1) < section) {
            return refused(path, sectionTooLargeMessage());
        }
        // A count beyond the table is refused before anything changes, so that
        // stepping can never reach a row the table does not have.
        if (count > kFareRows) {
            return refused(path, countTooLargeMessage());
        }
        if (section < 1) {
            throw RunError(platform::err::kSubscript);
        }
        // The file is read whole before the state changes, so a failure leaves
        // the earlier route intact.
        RecordCount = count;
        CurrentIndex = static_cast<int16_t>(section - 1);
        ClearFareTable();
        for (int r = 1; r <= count; ++r) {
            const FareRow& record = file.records[static_cast<std::size_t>(r - 1)];
            SetFareCell(r, kNameColumn, record.StopName);
            SetFareCell(r, kTicketColumn, record.TicketNo);
            for (int c = kFirstValueColumn; c <= kTableColumns; ++c) {
                SetFareCell(r, c, record.Values[c - 2]);
            }
        }
        return LoadResult{true, {}};
    } catch (const RunError& error) {
        return refused(path, failureMessage(error));
    }
}

} // namespace RouteData
