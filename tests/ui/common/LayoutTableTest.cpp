/*
 * Checks that a table of rows becomes a tree of named controls. The build takes the rows in order,
 * has a create callback make each control inside the container that its row names, and shows the
 * named control to a finish callback. Afterwards controls are looked up, or bound to members, by
 * name, where an array element is called "Key(2)" and a row with index -1 keeps its bare name.
 * Both tests start from the same small table, built afresh for each.
 */
#include "ui/common/LayoutTable.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

enum class Kind { Box, Button, Menu, Item };

// The fields of the base come first in a row's braces and tag comes last; the tests use it to tell
// the rows apart in the order they were finished.
struct TestRow : layout::Row<Kind> {
    int tag;
};

// A container before what it holds; two arrays, one of them without index 1.
const TestRow kRows[] = {
    {Kind::Box, "Frame", 0, "", 10, 20, 200, 100, "front", 1},
    {Kind::Button, "Key", 0, "Frame(0)", 5, 6, 30, 20, "0", 2},
    {Kind::Button, "Key", 2, "Frame(0)", 40, 6, 30, 20, "2", 3},
    {Kind::Box, "Cover", -1, "", 10, 20, 200, 100, "over it", 4},
    {Kind::Menu, "Popup", -1, "", 0, 0, 0, 0, "", 5},
    {Kind::Item, "PopupCopy", -1, "Popup", 0, 0, 0, 0, "Copy", 6},
};

struct Built {
    QWidget window;
    layout::Controls controls;
    std::vector<int> finished; ///< tags in the order finish saw them
    std::vector<QString> namesAtFinish;

    Built() {
        const auto create = [](const TestRow& row, QWidget* parent) -> QObject* {
            switch (row.kind) {
            case Kind::Box:
                return new QLabel(QString::fromUtf8(row.caption), parent);
            case Kind::Button:
                return new QPushButton(QString::fromUtf8(row.caption), parent);
            case Kind::Menu:
                return new QMenu(parent);
            case Kind::Item:
                // An action is a QObject but no widget, which is why create returns the wider
                // type. Its parent is the menu made for an earlier row, so a menu has to stand
                // before its items in the table.
                return qobject_cast<QMenu*>(parent)->addAction(QString::fromUtf8(row.caption));
            }
            return nullptr;
        };
        const auto finish = [this](const TestRow& row, QObject* control) {
            finished.push_back(row.tag);
            namesAtFinish.push_back(control->objectName());
            // An action drops out through the cast. A menu is a widget and needs the second
            // condition: its row gives a rectangle of 0 x 0, while a menu finds its own size when
            // it opens.
            if (auto* w = qobject_cast<QWidget*>(control); w != nullptr && row.kind != Kind::Menu) {
                w->setGeometry(row.geometry());
            }
        };
        layout::build(controls, window, kRows, create, finish);
    }
};

TEST(LayoutTable, BuildsTheRowsInOrderNamedAndInsideTheirContainers) {
    Built b;
    EXPECT_EQ(b.finished, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Each control is named before finish sees it.
    EXPECT_EQ(b.namesAtFinish, (std::vector<QString>{"Frame(0)", "Key(0)", "Key(2)", "Cover",
                                                     "Popup", "PopupCopy"}));
    QWidget* frame = b.controls.widget("Frame(0)");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &b.window);
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 200, 100));
    EXPECT_EQ(b.controls.widget("Key(2)")->parentWidget(), frame);
    EXPECT_EQ(b.controls.widget("Key(2)")->geometry(), QRect(40, 6, 30, 20));
    // Later rows lie on top: the window's children in table order.
    const QObjectList children = b.window.children();
    // Frame and Cover have the same rectangle, so the order of the children alone decides which of
    // them is seen. Qt paints later siblings over earlier ones.
    EXPECT_LT(children.indexOf(frame), children.indexOf(b.controls.widget("Cover")));
    // A menu's action is found by name, but it is no widget.
    QObject* copy = b.controls.find("PopupCopy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(qobject_cast<QAction*>(copy)->text(), "Copy");
    // The typed lookup gives null for a name that exists but belongs to something other than a
    // widget.
    EXPECT_EQ(b.controls.widget("PopupCopy"), nullptr);
    EXPECT_EQ(b.controls.find("Key(1)"), nullptr);
}

TEST(LayoutTable, BindsMembersByNameAndLeavesAllowedGapsNull) {
    Built b;
    QLabel* cover = nullptr;
    QAction* copy = nullptr;
    b.controls.bind(cover, "Cover");
    b.controls.bind(copy, "PopupCopy");
    EXPECT_EQ(cover, b.controls.find("Cover"));
    EXPECT_EQ(copy, b.controls.find("PopupCopy"));

    // Slot n takes the control named "Key(n)". The table has no "Key(1)", and Gaps::Allowed lets
    // that slot stay null without disturbing the slot after it.
    std::array<QPushButton*, 3> keys{};
    b.controls.bind(keys, "Key", layout::Gaps::Allowed);
    EXPECT_EQ(keys[0], b.controls.find("Key(0)"));
    EXPECT_EQ(keys[1], nullptr);
    EXPECT_EQ(keys[2], b.controls.find("Key(2)"));
    // A control of another type is not bound.
    std::array<QPushButton*, 1> frames{};
    // "Frame(0)" does exist, but as a label; for an array of buttons it counts as a gap.
    b.controls.bind(frames, "Frame", layout::Gaps::Allowed);
    EXPECT_EQ(frames[0], nullptr);
}

} // namespace
