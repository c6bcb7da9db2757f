#pragma once

#include <QString>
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

} // namespace speech
