#pragma once

#include "core/platform/ControlArray.h"

#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>

/// The windows' layout tables: one row a control, in the order the controls
/// are made. A container comes before what it holds, and later rows lie on
/// top of earlier ones. Each window's row adds its own columns (looks, flags)
/// after the shared ones, and names its own kinds of control.
namespace layout {

/// The columns every layout table has.
template <class Kind> struct Row {
    Kind kind;
    const char* name;
    int index;          ///< -1 for a control that is not an array member
    const char* parent; ///< objectName of its container; empty: the window
    int x, y, w, h;     ///< pixels inside the container
    const char* caption;

    /// "Check3(2)", or "Check1" for a control of its own.
    QString objectName() const { return platform::indexedName(name, index); }
    QRect geometry() const { return QRect(x, y, w, h); }
};

/// Whether every member of an array must have its control.
enum class Gaps {
    Refused, ///< each index has a control
    Allowed, ///< an index without a control leaves its member null
};

/// The controls a window made from its table, by objectName: widgets, and
/// the actions of its menus.
class Controls {
public:
    /// The control named name; null when there is none.
    QObject* find(const QString& name) const { return m_controls.value(name); }
    /// The widget named name; null when there is none.
    QWidget* widget(const QString& name) const { return qobject_cast<QWidget*>(find(name)); }

    /// Records control under name, which no other control of the table has.
    void add(const QString& name, QObject* control);

    /// Points member at the control name, which must be there and be a T.
    template <class T> void bind(T*& member, const char* name) const {
        member = qobject_cast<T*>(find(QString::fromUtf8(name)));
        Q_ASSERT(member != nullptr);
    }
    /// Points members[i] at the control name(i).
    template <class T, size_t N>
    void bind(std::array<T*, N>& members, const char* name, Gaps gaps = Gaps::Refused) const {
        for (size_t i = 0; i < N; ++i) {
            members[i] = qobject_cast<T*>(find(platform::indexedName(name, static_cast<int>(i))));
            Q_ASSERT(members[i] != nullptr || gaps == Gaps::Allowed);
        }
    }

private:
    QHash<QString, QObject*> m_controls;
};

/// Makes the controls of rows in table order into controls. create(row,
/// parent) makes the control of row inside parent (window for a row without
/// one) and returns it; it is then named and recorded, and finish(row,
/// control) gives it its place and its looks.
template <class TableRow, size_t N, class Create, class Finish>
void build(Controls& controls, QWidget& window, const TableRow (&rows)[N], Create create,
           Finish finish) {
    for (const TableRow& row : rows) {
        QWidget* parent =
            *row.parent == '\0' ? &window : controls.widget(QString::fromUtf8(row.parent));
        Q_ASSERT(parent != nullptr);
        QObject* control = create(row, parent);
        Q_ASSERT(control != nullptr);
        const QString name = row.objectName();
        control->setObjectName(name);
        controls.add(name, control);
        finish(row, control);
    }
}

} // namespace layout
