#include "core/unit/UnitModel.h"

#include <gtest/gtest.h>

namespace {

// What a window built from the model relies on: every cell and label on the
// panel, no two cells or labels on top of each other, each label just above
// its own cell and clear of the strip.
TEST(UnitModel, TheCellsAndLabelsOf417LieOnThePanelApartEachLabelAboveItsCell) {
    const UnitModel& unit = kModel417;
    const QRect panel(QPoint(0, 0), unit.size);
    ASSERT_EQ(unit.fareCells, 30);
    EXPECT_TRUE(panel.contains(unit.strip));
    for (int n = 1; n <= unit.fareCells; ++n) {
        SCOPED_TRACE(n);
        const QRect cell = unit.cellRect(n);
        const QRect label = unit.labelRect(n);
        EXPECT_TRUE(panel.contains(cell));
        EXPECT_TRUE(panel.contains(label));
        EXPECT_FALSE(cell.intersects(unit.strip));
        EXPECT_FALSE(label.intersects(unit.strip));
        EXPECT_LE(label.bottom(), cell.top());
        EXPECT_GE(label.left(), cell.left());
        EXPECT_LE(label.right(), cell.right());
        for (int m = n + 1; m <= unit.fareCells; ++m) {
            EXPECT_FALSE(cell.intersects(unit.cellRect(m))) << m;
            EXPECT_FALSE(label.intersects(unit.labelRect(m))) << m;
            EXPECT_FALSE(cell.intersects(unit.labelRect(m))) << m;
        }
    }
    // Cells run left to right, then row by row from the top.
    for (int n = 2; n <= unit.fareCells; ++n) {
        const QRect before = unit.cellRect(n - 1);
        const QRect cell = unit.cellRect(n);
        EXPECT_TRUE(cell.left() > before.left() || cell.top() > before.bottom()) << n;
    }
    EXPECT_TRUE(unit.isFareCell(1));
    EXPECT_TRUE(unit.isFareCell(unit.fareCells));
    EXPECT_FALSE(unit.isFareCell(0));
    EXPECT_FALSE(unit.isFareCell(unit.fareCells + 1));
}

} // namespace
