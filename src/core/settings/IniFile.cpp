#include "core/settings/IniFile.h"

#include "core/platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace IniFile {

namespace {

/// The group QSettings writes for keys outside any group, and how it writes
/// a group that is really called so.
const QString kTopGroup = QStringLiteral("General");
const QString kGroupCalledTop = QStringLiteral("%General");
const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

/// The one-letter escapes of a value, and the control characters they stand
/// for.
constexpr std::pair<char16_t, char16_t> kEscapes[] = {
    {u'a', 0x07}, {u'b', 0x08}, {u'f', 0x0C}, {u'n', 0x0A},
    {u'r', 0x0D}, {u't', 0x09}, {u'v', 0x0B},
};

/// The value of a hex digit; -1 for any other character.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9'   ? u - u'0'
           : u >= u'a' && u <= u'f' ? u - u'a' + 10
           : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                    : -1;
}

bool isHexDigit(QChar c) {
    return hexValue(c) >= 0;
}

bool isPlain(const QString& value) {
    return std::all_of(value.begin(), value.end(), [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'_' || c == u'.' ||
               c == u'+' || c == u'-';
    });
}

/// value as the file holds it: as it is when it is a plain word (numbers,
/// flags), otherwise in quotes with what QSettings escapes escaped. A hex
/// escape takes every hex digit after it, so a digit that follows one is
/// escaped too.
QByteArray encodeValue(const QString& value) {
    if (isPlain(value)) {
        return value.toUtf8();
    }
    // A leading '@' marks a value of another type; "@@" is a text's '@'.
    const QString text = value.startsWith(u'@') ? QLatin1Char('@') + value : value;
    QString out = QStringLiteral("\"");
    bool afterHex = false;
    for (const QChar c : text) {
        const bool hex = c.unicode() < 0x20 || c.unicode() == 0x7F || (afterHex && isHexDigit(c));
        const auto* named = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                         [c](const auto& e) { return e.second == c.unicode(); });
        afterHex = false;
        if (c == u'"' || c == u'\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (named != std::end(kEscapes)) {
            out += QLatin1Char('\\');
            out += QChar(named->first);
        } else if (hex) {
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16);
            afterHex = true;
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

/// The character of the escape in raw whose letter is at i; i moves to its
/// last character.
QChar unescape(const QString& raw, qsizetype& i) {
    const QChar d = raw[i];
    for (const auto& [letter, control] : kEscapes) {
        if (d == letter) {
            return QChar(control);
        }
    }
    if (d == u'x') {
        uint code = 0;
        while (i + 1 < raw.size() && isHexDigit(raw[i + 1]) && code <= 0xFFF) {
            code = code * 16 + static_cast<uint>(hexValue(raw[++i]));
        }
        return QChar(static_cast<char16_t>(code));
    }
    if (d >= u'0' && d <= u'7') {
        uint code = d.unicode() - u'0';
        for (int n = 0; n < 2 && i + 1 < raw.size() && raw[i + 1] >= u'0' && raw[i + 1] <= u'7';
             ++n) {
            code = code * 8 + (raw[++i].unicode() - u'0');
        }
        return QChar(static_cast<char16_t>(code));
    }
    return d; // '"', '\\' and any other character stand for themselves
}

/// The text of a value as QSettings reads it; nothing for a list (commas
/// outside quotes) or a value of another type ("@..."). An unquoted ';'
/// starts a comment.
std::optional<QString> decodeValue(const QString& raw) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && i + 1 < raw.size()) {
            out += unescape(raw, ++i);
        } else if (!quoted && c == u',') {
            return std::nullopt;
        } else if (!quoted && c == u';') {
            break;
        } else {
            out += c;
        }
    }
    if (out.startsWith(QLatin1String("@@"))) {
        return out.mid(1);
    }
    if (out.startsWith(u'@')) {
        return std::nullopt;
    }
    return out;
}

/// A name of the file with QSettings' %XX escapes undone; a '%' without two
/// hex digits after it stays.
QString unescapeName(const QString& name) {
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'%' && i + 2 < name.size() && isHexDigit(name[i + 1]) &&
            isHexDigit(name[i + 2])) {
            out += QChar(static_cast<char16_t>(name.mid(i + 1, 2).toUInt(nullptr, 16)));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

/// One line of the file, with the ones a backslash at its end joins to it.
struct Entry {
    qsizetype first = 0; ///< index of its first line
    qsizetype count = 1; ///< lines it spans
    enum Kind { Other, Group, Key } kind = Other;
    QString group; ///< of a group line, and of every key below it
    QString key;   ///< "Group/Name" of a key line
    QString value; ///< the value as written, of a key line
};

bool endsJoined(const QByteArray& line) {
    qsizetype backslashes = 0;
    for (qsizetype i = line.size() - 1; i >= 0 && line[i] == '\\'; --i) {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

QByteArray withoutReturn(const QByteArray& line) {
    return line.endsWith('\r') ? line.chopped(1) : line;
}

/// The lines of text, without their line feeds; the last one is empty when
/// text ends in one.
QList<QByteArray> linesOf(const QByteArray& text) {
    QByteArray body = text;
    if (body.startsWith(kByteOrderMark)) {
        body.remove(0, kByteOrderMark.size());
    }
    return body.split('\n');
}

std::vector<Entry> entriesOf(const QList<QByteArray>& lines) {
    std::vector<Entry> entries;
    QString group;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Entry e;
        e.first = i;
        QByteArray joined = withoutReturn(lines[i]);
        while (endsJoined(joined) && e.first + e.count < lines.size()) {
            joined.chop(1);
            joined += withoutReturn(lines[e.first + e.count]);
            ++e.count;
        }
        i = e.first + e.count - 1;
        const QString line = QString::fromUtf8(joined).trimmed();
        if (line.startsWith(u'[') && line.contains(u']')) {
            const QString name = line.mid(1, line.indexOf(u']') - 1);
            group = name == kTopGroup         ? QString()
                    : name == kGroupCalledTop ? kTopGroup
                                              : unescapeName(name);
            e.kind = Entry::Group;
        } else if (!line.isEmpty() && !line.startsWith(u';') && !line.startsWith(u'#') &&
                   line.contains(u'=')) {
            const qsizetype at = line.indexOf(u'=');
            const QString name = unescapeName(line.left(at).trimmed()).replace(u'\\', u'/');
            e.kind = Entry::Key;
            e.key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
            e.value = line.mid(at + 1).trimmed();
        }
        e.group = group;
        entries.push_back(e);
    }
    return entries;
}

QString groupOf(const QString& key) {
    const qsizetype slash = key.indexOf(u'/');
    return slash < 0 ? QString() : key.left(slash);
}

QString nameOf(const QString& key) {
    return key.mid(key.indexOf(u'/') + 1);
}

QByteArray groupLine(const QString& group) {
    const QString name = group.isEmpty() ? kTopGroup : group == kTopGroup ? kGroupCalledTop : group;
    return '[' + name.toUtf8() + ']';
}

QByteArray keyLine(const QString& key, const QString& value) {
    return nameOf(key).toUtf8() + '=' + encodeValue(value);
}

} // namespace

Values parse(const QByteArray& text) {
    Values values;
    for (const Entry& e : entriesOf(linesOf(text))) {
        if (e.kind != Entry::Key) {
            continue;
        }
        if (const std::optional<QString> value = decodeValue(e.value)) {
            values[e.key] = *value;
        } else {
            values.erase(e.key);
        }
    }
    return values;
}

Values read(const QString& path) {
    const platform::FileBytes file = platform::readRegularFile(path, kMaxBytes);
    if (file.status != platform::FileRead::Ok || file.truncated) {
        return {};
    }
    return parse(file.bytes);
}

QByteArray update(const QByteArray& text, const Values& values) {
    const QByteArray mark = text.startsWith(kByteOrderMark) ? kByteOrderMark : QByteArray();
    QList<QByteArray> lines = linesOf(text);
    if (lines.last().isEmpty()) {
        lines.removeLast(); // what follows the last line feed
    }
    // What each old line becomes: itself, a new key line, or nothing.
    std::vector<std::optional<QByteArray>> kept(lines.begin(), lines.end());
    // The last line of each group's first block, where its new keys go.
    std::map<QString, qsizetype> groupEnd;
    std::set<QString> written;
    bool firstBlock = true; // the keys above every group line are a block too
    for (const Entry& e : entriesOf(lines)) {
        if (e.kind == Entry::Group) {
            firstBlock = !groupEnd.count(e.group);
            if (firstBlock) {
                groupEnd[e.group] = e.first;
            }
            continue;
        }
        if (e.kind != Entry::Key) {
            continue;
        }
        if (firstBlock) {
            groupEnd[e.group] = e.first + e.count - 1;
        }
        const auto value = values.find(e.key);
        if (value == values.end()) {
            continue;
        }
        for (qsizetype n = 0; n < e.count; ++n) {
            kept[static_cast<size_t>(e.first + n)] = std::nullopt;
        }
        if (written.insert(e.key).second) {
            kept[static_cast<size_t>(e.first)] = keyLine(e.key, value->second);
        }
    }
    std::map<qsizetype, QList<QByteArray>> after;
    std::map<QString, QList<QByteArray>> newGroups;
    for (const auto& [key, value] : values) {
        if (written.count(key)) {
            continue;
        }
        const QString group = groupOf(key);
        if (const auto end = groupEnd.find(group); end != groupEnd.end()) {
            after[end->second] << keyLine(key, value);
        } else {
            newGroups[group] << keyLine(key, value);
        }
    }
    QList<QByteArray> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const std::optional<QByteArray>& line = kept[static_cast<size_t>(i)]) {
            out << *line;
        }
        if (const auto more = after.find(i); more != after.end()) {
            out << more->second;
        }
    }
    for (const auto& [group, keyLines] : newGroups) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty()) {
            out << QByteArray();
        }
        out << groupLine(group) << keyLines;
    }
    QByteArray result = mark;
    for (const QByteArray& line : out) {
        result += line + '\n';
    }
    return result;
}

platform::WriteResult write(const QString& path, const Values& values) {
    const platform::FileBytes old = platform::readRegularFile(path, kMaxBytes);
    QByteArray text;
    switch (old.status) {
    case platform::FileRead::Ok:
        if (old.truncated) {
            return {path, platform::WriteStep::Prepare, EFBIG};
        }
        text = old.bytes;
        break;
    case platform::FileRead::Missing:
    case platform::FileRead::NotRegular:
        // A folder under the name is refused by the writer, anything else
        // replaced.
        break;
    case platform::FileRead::Unreadable:
    case platform::FileRead::ReadFailed:
        return {path, platform::WriteStep::Prepare, old.error != 0 ? old.error : EIO};
    }
    // The user's configuration folder may not exist before the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    platform::FileSet file;
    file.add(path, update(text, values));
    return file.commit();
}

bool toBool(const QString& value) {
    return !(value.isEmpty() || value == QLatin1String("0") ||
             value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

} // namespace IniFile
