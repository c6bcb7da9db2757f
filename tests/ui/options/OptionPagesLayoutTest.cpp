/*
 * Checks the look of the options dialog by measuring it: where frames place their children,
 * whether the plug-in property list has room for its text, and how the page buttons draw their
 * captions. Clicks first bring the dialog into the state to be measured. For captions, a button is
 * grabbed as an image, inkLines splits the dark pixels into text lines, and the blank margins on
 * both sides of each line are compared.
 */
#include "ui/options/OptionsFixture.h"

#include "ui/ticket/TicketPreview.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>

namespace {

/// The rows of a caption image that carry ink, grouped into text lines, each
/// with the leftmost and rightmost ink column.
struct InkLine {
    int top = 0, bottom = 0, left = 0, right = 0;
};

// Rows that follow each other with ink extend one entry, and a row without ink closes it: ink at
// rows 10 to 18 and 24 to 32 gives two lines. Both edges of the rectangle are included, and an
// area without ink gives an empty vector.
std::vector<InkLine> inkLines(const QImage& img, const QRect& inside) {
    std::vector<InkLine> lines;
    bool inLine = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int left = -1, right = -1;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Gray runs from 0 for black to 255 for white, so pale antialiased edges and a 0xC0
            // (192) background do not count as ink.
            if (qGray(img.pixel(x, y)) < 96) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) {
            lines.push_back({y, y, left, right});
            inLine = true;
        }
        InkLine& line = lines.back();
        line.bottom = y;
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
    }
    return lines;
}

TEST_F(OptionsTest, NoControlSitsAboveItsFramesTitleLine) {
    // The per-state panel frames and the plug-in frames are laid out while
    // hidden as well; show them so that every frame is measured as it is seen.
    dlg->panelChoices[1]->click();
    dlg->usePreview->click();
    int frames = 0;
    for (QGroupBox* frame : dlg->findChildren<QGroupBox*>()) {
        if (frame->title().isEmpty()) {
            continue;
        }
        ++frames;
        // A top of 0 would mean no room is reserved for the title, and the child checks below
        // would then prove nothing.
        const int titleBottom = frame->contentsRect().top();
        ASSERT_GT(titleBottom, 0) << frame->objectName().toStdString();
        // Only direct children, because geometry() is relative to the parent widget.
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect at = child->geometry();
            EXPECT_GE(at.top(), titleBottom)
                << child->objectName().toStdString() << " in " << frame->objectName().toStdString();
            EXPECT_TRUE(frame->rect().contains(at))
                << child->objectName().toStdString() << " leaves "
                << frame->objectName().toStdString();
        }
    }
    // Guards against a loop that passes because it met too few frames; adding or removing a titled
    // frame changes this number.
    EXPECT_EQ(frames, 20);
}

TEST_F(OptionsTest, ThePluginPropertiesListIsWideEnoughForItsLines) {
    TicketPlugin::Info widest;
    widest.set(TicketPlugin::Info::kBarCode, 1);
    widest.set(TicketPlugin::Info::kBarCodeCount, 99);
    widest.set(TicketPlugin::Info::kBarCodeMethod, 0); // "系統番号＋往復フラグ"
    widest.set(TicketPlugin::Info::kRouteMax, 99999);
    widest.set(TicketPlugin::Info::kStopFirst, 9999);
    widest.set(TicketPlugin::Info::kStopLast, 9999);
    const QStringList lines = TicketPreview::propertyLines(widest);
    dlg->pluginProperties->addItems(lines);
    dlg->usePreview->click();
    dlg->pageButtons[5]->click();
    dlg->show();
    QApplication::processEvents();

    int longest = 0;
    for (const QString& line : lines) {
        longest = std::max(longest, dlg->pluginProperties->fontMetrics().horizontalAdvance(line));
    }
    EXPECT_GE(dlg->pluginProperties->viewport()->width(), longest + 6);
    EXPECT_EQ(dlg->pluginProperties->horizontalScrollBar()->maximum(), 0);
    // Whole rows only, by integer division: 79 pixels with rows of 16 would give 4 and fail.
    EXPECT_GE(
        dlg->pluginProperties->viewport()->height() / dlg->pluginProperties->sizeHintForRow(0), 5);
    // The notes beside it keep a usable width and stay inside the frame.
    EXPECT_GT(dlg->pluginNotesBox->x(), dlg->pluginProperties->geometry().right());
    EXPECT_GE(dlg->pluginNotesBox->width(), 150);
    EXPECT_LE(dlg->pluginNotesBox->geometry().right(), dlg->pluginFrame->contentsRect().right());
    dlg->hide();
}

TEST_F(OptionsTest, PageButtonCaptionsWrapIntoCentredLines) {
    struct Case {
        int page;
        int lines;
    } const cases[] = {{0, 2}, {1, 2}, {4, 1}, {5, 2}};
    for (const Case& c : cases) {
        QWidget* button = dlg->pageButtons[static_cast<size_t>(c.page)];
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage img = button->grab().toImage();
        // Keeps the button's border out of the scan, where it would count as ink.
        const QRect inside = img.rect().adjusted(4, 4, -4, -4);
        const std::vector<InkLine> found = inkLines(img, inside);
        ASSERT_EQ(found.size(), static_cast<size_t>(c.lines));
        for (const InkLine& line : found) {
            const int leftMargin = line.left - inside.left();
            const int rightMargin = inside.right() - line.right;
            EXPECT_LE(std::abs(leftMargin - rightMargin), 3)
                << "line at " << line.top << ": " << leftMargin << " | " << rightMargin;
        }
    }
}

} // namespace
