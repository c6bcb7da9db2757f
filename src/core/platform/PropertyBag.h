#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

/// The store of a control's design-time properties, kept by the window that
/// holds the control: names with values, in the order they were written. A
/// property whose value equals its default is not stored, so reading it gives
/// the default back.
class PropertyBag {
public:
    /// Stores value under name, unless it equals defaultValue. A name stored
    /// before keeps its place; writing its default removes it.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);

    /// The stored value of name, or defaultValue when none is stored.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;

    bool contains(const QString& name) const;
    /// The stored names in the order they were first written.
    QStringList keys() const;
    const std::vector<std::pair<QString, QVariant>>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    /// Whether two values count as equal for the default rule: numbers (and
    /// Booleans, as -1 and 0) by value, texts by their characters; a text is
    /// never equal to a number, even "0" to 0.
    static bool sameValue(const QVariant& a, const QVariant& b);

private:
    std::vector<std::pair<QString, QVariant>> m_entries;
};
