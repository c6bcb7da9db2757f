#include "sound/Readings.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace speech {

namespace {

/// The operator's file is a short list; a bigger file is no readings file.
constexpr qint64 kMaxFileBytes = 256 * 1024;

/// Checked against `open_jtalk -ot` and MeCab's pronunciation field on
/// every line of the demo lists: 降り is read フリ by both, 行き イキ (a bus
/// goes ゆき), MeCab reads 一丁目 イチチョーメ and 所 of 案内所 ショ.
/// A long vowel is written in katakana with "ー": neither reader knows a
/// word made up for a reading, and both would read hiragana う as it is
/// written. Place names are the operator's business (readings.csv).
const char* const kStandard[][2] = {
    {"お降り", "おおり"},
    {"行き", "ゆき"},
    {"一丁目", "イッチョーメ"},
    {"案内所", "あんないじょ"},
};

} // namespace

Readings Readings::standard() {
    Readings r;
    for (const auto& entry : kStandard) {
        r.add(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]));
    }
    return r;
}

void Readings::add(const QString& surface, const QString& reading) {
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

int Readings::addText(const QString& text) {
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

int Readings::addFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        return 0;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    return addText(QString::fromUtf8(bytes));
}

QString Readings::apply(const QString& text) const {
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
