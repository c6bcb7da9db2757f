/*
 * Records a built control under a name not yet taken.
 */
#include "ui/common/LayoutTable.h"

namespace layout {

void Controls::add(const QString& name, QObject* control) {
    Q_ASSERT(!m_controls.contains(name));
    m_controls.insert(name, control);
}

} // namespace layout
