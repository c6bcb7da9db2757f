#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace speech {

/// The operator's own readings, UTF-8, in the folder of the announcement
/// lists.
inline const QString kReadingsFile = QStringLiteral("readings.csv");

/// Readings that the speech engines get wrong, as surface form → kana,
/// applied to an announcement's text just before it is synthesised (the
/// text that the lists hold and show never changes). At each place of the
/// text the longest surface form that matches wins.
class Readings {
public:
    /// The fixes for the words of bus announcements that Open JTalk's
    /// dictionary and MeCab's both misread.
    static Readings standard();

    /// Adds or replaces the reading of surface; an empty surface or reading
    /// is ignored.
    void add(const QString& surface, const QString& reading);

    /// Adds the lines of an operator's file: UTF-8 (with or without a byte
    /// order mark), one "surface,reading" a line; blank lines and lines that
    /// start with "#" are skipped, blanks around either field are dropped.
    /// Returns the number of readings taken; a missing file gives 0.
    int addFile(const QString& path);
    /// The same from the text of such a file.
    int addText(const QString& text);

    /// text with every surface form replaced by its reading.
    QString apply(const QString& text) const;

    size_t size() const { return m_entries.size(); }
    bool operator==(const Readings&) const = default;

private:
    /// Longest surface first, so that the first match at a place is the
    /// longest one.
    std::vector<std::pair<QString, QString>> m_entries;
};

// Defined in the header: the speech library, whose units the build names one
// by one, needs no unit of its own for the readings.

namespace readings_detail {

/// The operator's file is a short list; a bigger file is no readings file.
inline constexpr qint64 kMaxFileBytes = 256 * 1024;

/// Checked against `open_jtalk -ot` and MeCab's pronunciation field on
/// every line of the demo lists: 降り is read フリ by both, 行き イキ (a bus
/// goes ゆき), MeCab reads 一丁目 イチチョーメ and 所 of 案内所 ショ.
/// A long vowel is written in katakana with "ー": neither reader knows a
/// word made up for a reading, and both would read hiragana う as it is
/// written. Place names are the operator's business (readings.csv).
inline const char* const kStandard[][2] = {
    {"お降り", "おおり"},
    {"行き", "ゆき"},
    {"一丁目", "イッチョーメ"},
    {"案内所", "あんないじょ"},
};

} // namespace readings_detail

inline Readings Readings::standard() {
    Readings r;
    for (const auto& entry : readings_detail::kStandard) {
        r.add(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]));
    }
    return r;
}

inline void Readings::add(const QString& surface, const QString& reading) {
    if (surface.isEmpty() || reading.isEmpty()) {
        return;
    }
    auto same = std::find_if(m_entries.begin(), m_entries.end(),
                             [&](const auto& e) { return e.first == surface; });
    if (same != m_entries.end()) {
        same->second = reading;
        return;
    }
    auto at = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const auto& e) { return e.first.size() < surface.size(); });
    m_entries.insert(at, {surface, reading});
}

inline int Readings::addText(const QString& text) {
    int taken = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma <= 0) {
            continue;
        }
        const QString surface = line.left(comma).trimmed();
        const QString reading = line.mid(comma + 1).trimmed();
        if (!surface.isEmpty() && !reading.isEmpty()) {
            add(surface, reading);
            ++taken;
        }
    }
    return taken;
}

inline int Readings::addFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > readings_detail::kMaxFileBytes) {
        return 0;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    return addText(QString::fromUtf8(bytes));
}

inline QString Readings::apply(const QString& text) const {
    if (m_entries.empty()) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = QStringView(text).mid(i);
        auto match = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const auto& e) { return rest.startsWith(e.first); });
        if (match != m_entries.end()) {
            out += match->second;
            i += match->first.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

} // namespace speech
