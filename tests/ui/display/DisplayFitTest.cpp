#include "core/unit/UnitModel.h"
#include "core/unit/UnitScale.h"
#include "support/Fixtures.h"
#include "support/ScriptedCompanion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"
#include "ui/display/StopNameStrip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace PanelLayout;
constexpr int kFareCells = kModel417.fareCells;
const QSize kUnitSize(kWidth, kHeight);

/// A display window showing fares (lit and unlit segments), a stop name on
/// the strip and numbered labels.
struct ShowingDisplay {
    ScopedManualClock clock;
    DisplayWindow form;

    ShowingDisplay() {
        form.blankAllCells();
        Model417::applyModelDefaults(form);
        for (int n = 1; n <= kFareCells; ++n) {
            form.fareCell[static_cast<size_t>(n)]->setValue(n % 7 == 0 ? 0 : 150 + 37 * n);
        }
        form.stopNameStrip->showName(QStringLiteral("みどり台駅北口"));
        form.show();
    }
    QImage shot() { return form.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage unitShot() {
        return form.grab(form.unitRect()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    /// Full screen with the window at size, as a screen of that size gives.
    void fullScreenAt(QSize size) {
        form.setFullScreen(true);
        form.resize(size);
        ASSERT_EQ(form.size(), size);
    }
};

/// How far apart two pictures of one size are: the mean and the largest
/// difference of a colour channel, and the share of pixels that differ by
/// more than kFar in some channel.
struct Difference {
    double mean = 0;
    int largest = 0;
    double farShare = 0;
    static constexpr int kFar = 48;
};
Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    long long sum = 0;
    long long far = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int dr = std::abs(qRed(p) - qRed(q));
            const int dg = std::abs(qGreen(p) - qGreen(q));
            const int db = std::abs(qBlue(p) - qBlue(q));
            sum += dr + dg + db;
            const int most = std::max({dr, dg, db});
            d.largest = std::max(d.largest, most);
            far += most > Difference::kFar ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    d.mean = static_cast<double>(sum) / (3 * pixels);
    d.farShare = static_cast<double>(far) / pixels;
    return d;
}

/// The fitted unit's place in the window of a size: as wide as the window
/// or as high, centred.
void expectFillsAndCentred(const DisplayWindow& form) {
    const QRect unit = form.unitRect();
    const QSize window = form.size();
    EXPECT_TRUE(unit.width() == window.width() || unit.height() == window.height())
        << unit.width() << "x" << unit.height();
    EXPECT_LE(unit.width(), window.width());
    EXPECT_LE(unit.height(), window.height());
    EXPECT_LE(std::abs(unit.left() - (window.width() - unit.right() - 1)), 1);
    EXPECT_LE(std::abs(unit.top() - (window.height() - unit.bottom() - 1)), 1);
    // The unit keeps its aspect, to a pixel.
    EXPECT_NEAR(static_cast<double>(unit.width()) / unit.height(),
                static_cast<double>(kWidth) / kHeight, 2.0 / unit.height());
}

class FittedFullScreen : public ::testing::TestWithParam<QSize> {};

// The picture at the whole scale above the fitted one, captured from whole
// full screen on a window of exactly that size, shrunk smoothly: the fitted
// unit is that, within what two smoothing filters differ by.
TEST_P(FittedFullScreen, TheUnitFillsTheScreenCentredAsTheWholeScalePictureSmoothlyShrunk) {
    const QSize window = GetParam();
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    const QSize fitted = UnitScale::fittedSize(kUnitSize, window);
    const int whole = UnitScale::wholeAbove(UnitScale::fittingFactor(kUnitSize, window));

    display.fullScreenAt(kUnitSize * whole);
    ASSERT_EQ(form.shownScale(), whole);
    ASSERT_EQ(form.unitRect(), form.rect());
    const QImage wholePicture = display.unitShot();

    form.setFullScreenFitted(true);
    form.resize(window);
    ASSERT_TRUE(form.fullScreenFitted());
    EXPECT_EQ(form.shownScale(), whole);
    EXPECT_EQ(form.unitRect().size(), fitted);
    expectFillsAndCentred(form);
    EXPECT_NEAR(form.shownFactor().width(), UnitScale::fittingFactor(kUnitSize, window), 0.01);

    const QImage shot = display.shot();
    const QImage unit = shot.copy(form.unitRect());
    const QImage smooth =
        wholePicture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const Difference d = differenceOf(unit, smooth);
    if (fitted == wholePicture.size()) {
        // A screen of the whole scale itself: nothing to shrink.
        EXPECT_EQ(unit, wholePicture);
    } else {
        EXPECT_LT(d.mean, 2.0) << "largest " << d.largest;
        EXPECT_LT(d.farShare, 0.001) << "largest " << d.largest;
        // Smoothed, not blocks picked: nearer the smooth shrink than the
        // nearest-pixel one.
        const QImage picked = wholePicture.scaled(fitted, Qt::IgnoreAspectRatio);
        EXPECT_LT(d.mean, differenceOf(unit, picked).mean);
    }

    // The field around it keeps its black.
    const QRect inside = form.unitRect();
    for (const QPoint p : {QPoint(0, 0), QPoint(shot.width() - 1, shot.height() - 1),
                           inside.topLeft() - QPoint(1, 1), inside.bottomRight() + QPoint(1, 1)}) {
        if (shot.rect().contains(p) && !inside.contains(p)) {
            EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FittedFullScreen,
                         ::testing::Values(QSize(1920, 1080), QSize(1024, 768), QSize(800, 600),
                                           QSize(1280, 1024), QSize(1304, 604)));

/// The middle of fare cell n where the fitted window shows it.
QPoint fittedCentre(const DisplayWindow& form, const QRect& inUnit) {
    const QSizeF f = form.shownFactor();
    const QPointF c(inUnit.x() + inUnit.width() / 2.0, inUnit.y() + inUnit.height() / 2.0);
    return form.unitRect().topLeft() +
           QPoint(static_cast<int>(c.x() * f.width()), static_cast<int>(c.y() * f.height()));
}

void doubleClick(DisplayWindow& form, QPoint at) {
    const QPoint global = form.mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    }
}

TEST(FittedFullScreenInput, ADoubleClickOpensTheDialogOfTheCellShownThere) {
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    form.setFullScreenFitted(true);
    display.fullScreenAt(QSize(1920, 1080));
    ScopedCompanion dialogs;
    for (const int n : {1, 10, 11, 23, 30}) {
        SCOPED_TRACE(n);
        dialogs.lib.digitCalls.clear();
        doubleClick(form, fittedCentre(form, cellRect(n)));
        ASSERT_EQ(dialogs.lib.digitCalls.size(), 1u);
        EXPECT_EQ(dialogs.lib.digitCalls[0].owner, form.fareCell[static_cast<size_t>(n)]);
    }
    // Just inside a cell's bottom-right corner.
    const QRect last = cellRect(12);
    const QSizeF f = form.shownFactor();
    const QPoint corner =
        form.unitRect().topLeft() + QPoint(static_cast<int>((last.right() + 0.5) * f.width()),
                                           static_cast<int>((last.bottom() + 0.5) * f.height()));
    dialogs.lib.digitCalls.clear();
    doubleClick(form, corner);
    ASSERT_EQ(dialogs.lib.digitCalls.size(), 1u);
    EXPECT_EQ(dialogs.lib.digitCalls[0].owner, form.fareCell[12]);
    // On the bare panel and on the field, none opens.
    dialogs.lib.digitCalls.clear();
    doubleClick(form, form.unitRect().topLeft() + QPoint(4, 4));
    doubleClick(form, QPoint(2, 2));
    EXPECT_TRUE(dialogs.lib.digitCalls.empty());
}

TEST(FittedFullScreenInput, TheRightButtonMenuAndTheCellsTipsStillCome) {
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    std::vector<QPoint> menus;
    form.contextMenu = [&](const QPoint& at) { menus.push_back(at); };
    form.fareCell[7]->setToolTip(QStringLiteral("ダブルクリックで設定"));
    form.setFullScreenFitted(true);
    display.fullScreenAt(QSize(1920, 1080));
    const QPoint onCell = fittedCentre(form, cellRect(7));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onCell, form.mapToGlobal(onCell));
    QApplication::sendEvent(&form, &menu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], form.mapToGlobal(onCell));

    QHelpEvent tip(QEvent::ToolTip, onCell, form.mapToGlobal(onCell));
    QApplication::sendEvent(&form, &tip);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("ダブルクリックで設定"));
    QToolTip::hideText();
}

// What a control changes reaches the screen by the window's own paint of the
// control's fitted place: the screen, as the window system holds it, is the
// window drawn anew whole.
TEST(FittedFullScreenPaint, ChangesOfTheCellsAndTheStripReachTheScreen) {
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    form.setFullScreenFitted(true);
    display.fullScreenAt(form.screen()->geometry().size());
    QApplication::processEvents();
    const auto onScreen = [&] {
        // The control's paint, then the window's that it asks for.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        return form.screen()
            ->grabWindow(form.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = onScreen();
    ASSERT_EQ(before.size(), form.size());
    EXPECT_EQ(before, display.shot());

    form.fareCell[12]->setValue(8888);
    form.stopNameStrip->showName(QStringLiteral("中央"));
    form.ticketLabels[3]->setText(QStringLiteral("９"));
    const QImage after = onScreen();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, display.shot());

    // A long name scrolls: each frame's step shows.
    form.stopNameStrip->setScrollStartWait(0);
    form.stopNameStrip->showName(QStringLiteral("市立総合病院前・中央図書館北口"));
    onScreen();
    const double left = form.stopNameStrip->pictureLeft();
    display.clock.clock.advance(500);
    form.stopNameStrip->frameTick();
    ASSERT_NE(form.stopNameStrip->pictureLeft(), left);
    EXPECT_EQ(onScreen(), display.shot());
}

TEST(FittedFullScreenPaint, TheFieldAndTheCornersTakeTheKeyColour) {
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    const QColor green(0, 255, 0);
    form.setKeyColor(green);
    form.setFullScreenFitted(true);
    display.fullScreenAt(QSize(1920, 1080));
    const QImage shot = display.shot();
    const QRect unit = form.unitRect();
    ASSERT_GT(shot.height(), unit.height());
    EXPECT_EQ(shot.pixel(0, 0), green.rgb());
    EXPECT_EQ(shot.pixel(unit.left(), unit.top() - 1), green.rgb());
    EXPECT_EQ(shot.pixel(unit.right(), unit.bottom() + 1), green.rgb());
    // The rounded corners, at the fitted size.
    const QRegion outside = form.outsideShapeShown();
    ASSERT_TRUE(outside.contains(unit.topLeft()));
    ASSERT_TRUE(outside.contains(unit.bottomRight()));
    for (const QRect& r : outside) {
        EXPECT_TRUE(unit.contains(r));
        EXPECT_EQ(shot.pixel(r.topLeft()), green.rgb());
        EXPECT_EQ(shot.pixel(r.bottomRight()), green.rgb());
    }
    // The middle of the unit is not keyed.
    EXPECT_NE(shot.pixel(unit.center()), green.rgb());
    form.setKeyColor(QColor());
    EXPECT_EQ(display.shot().pixel(0, 0), qRgb(0, 0, 0));
}

// Fitted full screen is a way of showing: back at the whole scale, or out of
// full screen, the window is exactly as before, and the controls are found
// by name throughout.
TEST(FittedFullScreenMode, TheControlsStayFoundAndComeBackToTheirPlaces) {
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    const QImage windowed = display.shot();
    display.fullScreenAt(form.screen()->geometry().size());
    const QImage whole = display.shot();
    int changes = 0;
    QObject::connect(&form, &DisplayWindow::displayModeChanged, [&] { ++changes; });

    form.setFullScreenFitted(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.findChild<FareCell*>(QStringLiteral("Degit(3)")), form.fareCell[3]);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lblSeiriNum(30)")), form.ticketLabels[30]);
    EXPECT_EQ(form.findChild<StopNameStrip*>(QStringLiteral("ChimeiCtl")), form.stopNameStrip);
    EXPECT_EQ(form.childAt(fittedCentre(form, cellRect(12))), nullptr);
    EXPECT_NE(display.shot(), whole);

    form.setFullScreenFitted(false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(display.shot(), whole);
    const int s = form.shownScale();
    EXPECT_EQ(
        form.childAt(form.unitRect().topLeft() + UnitScale::toScreen(cellRect(12), s).center()),
        form.fareCell[12]);

    // Chosen outside full screen, it waits for the next one.
    form.setFullScreen(false);
    form.setFullScreenFitted(true);
    EXPECT_EQ(display.shot(), windowed);
    EXPECT_EQ(form.childAt(UnitScale::toScreen(cellRect(5), 1).center()), form.fareCell[5]);
    form.setFullScreen(true);
    EXPECT_EQ(form.unitRect().size(),
              UnitScale::fittedSize(kUnitSize, form.screen()->geometry().size()));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_FALSE(form.fullScreen());
    EXPECT_EQ(display.shot(), windowed);
    // The hidden spare cell stays hidden through the moves.
    EXPECT_FALSE(form.fareCell[0]->isVisible());
}

TEST(UnitScaleRule, TheFittedSizeFillsTheAreaAndIsDrawnFromTheWholeScaleAbove) {
    struct Case {
        QSize area;
        QSize fitted;
        int whole;
    };
    for (const Case& c : {Case{{1920, 1080}, {1920, 889}, 3}, Case{{1024, 768}, {1024, 474}, 2},
                          Case{{1304, 604}, {1304, 604}, 2}, Case{{1304, 2000}, {1304, 604}, 2},
                          Case{{3840, 2160}, {3840, 1779}, 6}, Case{{1000, 302}, {652, 302}, 1},
                          Case{{800, 600}, {800, 371}, 2}}) {
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
        EXPECT_EQ(UnitScale::fittedSize(kUnitSize, c.area), c.fitted);
        EXPECT_EQ(UnitScale::wholeAbove(UnitScale::fittingFactor(kUnitSize, c.area)), c.whole);
    }
    EXPECT_NEAR(UnitScale::fittingFactor(kUnitSize, QSize(1920, 1080)), 2.945, 0.001);
}

} // namespace
