/*
 * Keeps named values in a vector searched from the front, and stores only those that differ from
 * their default. Writing relies on sameValue, which sorts both values into kinds and compares them
 * only within one kind. Reading needs the same default as writing, since a value left out leaves
 * no trace in the bag.
 */
#include "core/platform/PropertyBag.h"
#include "core/platform/Variant.h"

#include <QMetaType>
#include <algorithm>

namespace {

enum class Kind { Number, Text, Other, Empty };

Kind kindOf(const QVariant& v) {
    if (!v.isValid()) {
        return Kind::Empty;
    }
    if (v.metaType().id() == QMetaType::Bool || platform::isNumberType(v)) {
        return Kind::Number;
    }
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

double numberOf(const QVariant& v) {
    // The platform's True is -1.
    if (v.metaType().id() == QMetaType::Bool) {
        return v.toBool() ? -1.0 : 0.0;
    }
    return v.toDouble();
}

} // namespace

bool PropertyBag::sameValue(const QVariant& a, const QVariant& b) {
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // An invalid variant equals only another invalid one: an empty text is still Kind::Text, so it
    // differs from no value at all.
    if (ka != kb) {
        return false;
    }
    switch (ka) {
    case Kind::Empty:
        return true;
    case Kind::Number:
        return numberOf(a) == numberOf(b);
    case Kind::Text:
        return a.toString() == b.toString();
    default:
        return a == b;
    }
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const auto& e) { return e.first == name; });
    // The old entry has to go as well, or ReadProperty would still return it instead of the
    // default.
    if (sameValue(value, defaultValue)) {
        if (it != m_entries.end()) {
            m_entries.erase(it);
        }
        return;
    }
    if (it != m_entries.end()) {
        // Only the value changes, so the name keeps its place in keys(); one removed by its
        // default and written again goes to the end.
        it->second = value;
    } else {
        m_entries.emplace_back(name, value);
    }
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const auto& e) { return e.first == name; });
    return it != m_entries.end() ? it->second : defaultValue;
}

bool PropertyBag::contains(const QString& name) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto& e) { return e.first == name; });
}

QStringList PropertyBag::keys() const {
    QStringList out;
    out.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const auto& e : m_entries) {
        out << e.first;
    }
    return out;
}
