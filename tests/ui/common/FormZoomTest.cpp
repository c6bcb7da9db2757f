/*
 * Checks the whole-number zoom of fixed-size forms: which zoom a screen calls for, what a form
 * becomes at a zoom, and how the zoom in use reaches the application font and the forms that
 * follow it. The form tests share one small form whose geometry at zoom 1 is the base that the
 * expected numbers are multiplied from. The last test changes state of the whole process, the zoom
 * in use and with it the application font, so it holds a guard that sets the zoom back.
 */
#include "ui/common/FormZoom.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

/// The zoom in use goes back to 1 when the test ends.
struct ZoomBackToOne {
    // Runs as well when an ASSERT leaves the test early. A zoom left at 2 would double the
    // application font for tests that run later in the same process.
    ~ZoomBackToOne() { zoom::setCurrent(zoom::kMinZoom); }
};

TEST(FormZoom, AScreenAsksForItsDensityOver96DpiOrElseForItsSize) {
    struct Case {
        const char* screen;
        QSize pixels;
        QSizeF millimetres;
        int zoom;
    };
    // With a believable physical size the density decides: 3840 pixels over 597 mm are 163 dpi,
    // 163 / 96 is 1.70, and that rounds to 2. Without one, the shorter side counts in whole 1080s:
    // 2880 holds 2.67 of them and gives 2, so this way rounds down. Taken at its word, 16 x 9 mm
    // would mean thousands of dpi and the largest zoom; the expected 2 comes from the pixels
    // instead.
    const Case cases[] = {
        {"24-inch full HD, 92 dpi", {1920, 1080}, {531, 299}, 1},
        {"27-inch 4K, 163 dpi", {3840, 2160}, {597, 336}, 2},
        {"32-inch 4K, 138 dpi: 1.44 rounds down", {3840, 2160}, {708, 398}, 1},
        {"43-inch 4K television, 102 dpi", {3840, 2160}, {952, 535}, 1},
        {"15.6-inch 4K laptop, 282 dpi", {3840, 2160}, {345, 194}, 3},
        {"4K at 2x desktop scaling: Qt's 1920 x 1080 on 27 inches", {1920, 1080}, {597, 336}, 1},
        {"27-inch 5K, 218 dpi", {5120, 2880}, {597, 336}, 2},
        {"32-inch 8K, 275 dpi", {7680, 4320}, {708, 398}, 3},
        {"a density beyond any screen is held to the largest zoom", {7680, 4320}, {345, 194}, 4},
        {"4K without a physical size: 2160 holds two 1080s", {3840, 2160}, {0, 0}, 2},
        {"5K without a physical size", {5120, 2880}, {0, 0}, 2},
        {"1440p without a physical size", {2560, 1440}, {0, 0}, 1},
        {"4K giving only its aspect ratio (16 x 9 mm)", {3840, 2160}, {16, 9}, 2},
        {"4K portrait, by its shorter side", {2160, 3840}, {0, 0}, 2},
        {"8K without a physical size is held to the largest zoom", {15360, 8640}, {0, 0}, 4},
        {"no screen size at all", {0, 0}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoom::forScreen(c.pixels, c.millimetres), c.zoom) << c.screen;
    }
    // With no screen to ask, the answer is the plain size. The cast picks the overload that takes
    // a screen.
    EXPECT_EQ(zoom::forScreen(static_cast<const QScreen*>(nullptr)), 1);
}

/// A fixed form as the layout tables make them: named controls at their
/// places, a frame holding one, one of its own font, one that sizes itself.
struct Form {
    // Has to stay the first member: the controls below take it as their parent while they are
    // constructed, and it deletes them at the end. For the same reason box stands before inBox.
    QWidget window;
    QLabel* framed = new QLabel(QStringLiteral("枠"), &window);
    QWidget* box = new QWidget(&window);
    QPushButton* inBox = new QPushButton(QStringLiteral("押す"), box);
    QLabel* ownFont = new QLabel(QStringLiteral("大"), &window);
    QLabel* ownSize = new QLabel(QStringLiteral("自"), &window);
    QListWidget* list = new QListWidget(&window);
    QLabel* unnamed = new QLabel(&window);

    Form() {
        window.setObjectName(QStringLiteral("frmTest"));
        window.setFixedSize(200, 100);
        const std::pair<QWidget*, const char*> names[] = {{framed, "Label1"},  {box, "Frame1"},
                                                          {inBox, "Command1"}, {ownFont, "Label2"},
                                                          {ownSize, "Label3"}, {list, "List1"}};
        for (const auto& [w, name] : names) {
            w->setObjectName(QLatin1String(name));
        }
        framed->setGeometry(5, 6, 40, 20);
        framed->setFrameShape(QFrame::Box);
        box->setGeometry(50, 10, 100, 60);
        inBox->setGeometry(3, 4, 50, 22);
        QFont big = QApplication::font();
        big.setPixelSize(17);
        ownFont->setFont(big);
        ownFont->setGeometry(10, 40, 30, 25);
        ownSize->setGeometry(160, 10, 13, 17);
        // Marks the control as one whose place is zoomed but whose width and height are not.
        zoom::keepOwnSize(*ownSize);
        // A list brings inner widgets of its own, such as its viewport. They are descendants of
        // the window too, and a zoom must leave them to the list.
        list->setGeometry(10, 70, 60, 25);
        unnamed->setGeometry(1, 2, 3, 4);
    }
};

TEST(FormZoom, AFormAtZoomHasEveryNamedControlAtZoomTimesItsPlaceSizeAndText) {
    Form f;
    // QFontInfo gives the pixel size really used; QFont::pixelSize() is -1 for a font that was set
    // in points.
    const int windowFontPx = QFontInfo(f.window.font()).pixelSize();
    const QRect viewportBefore = f.list->viewport()->geometry();
    zoom::applyToForm(f.window, 3);

    EXPECT_EQ(zoom::of(&f.window), 3);
    EXPECT_EQ(zoom::of(f.inBox), 3);
    // A fixed size is a minimum and a maximum that are equal, so both have to grow, here from 200
    // x 100 to three times that.
    EXPECT_EQ(f.window.minimumSize(), QSize(600, 300));
    EXPECT_EQ(f.window.maximumSize(), QSize(600, 300));
    EXPECT_EQ(f.framed->geometry(), QRect(15, 18, 120, 60));
    EXPECT_EQ(f.framed->lineWidth(), 3);
    EXPECT_EQ(f.box->geometry(), QRect(150, 30, 300, 180));
    // Its place counts from the frame that holds it, so (3, 4) becomes (9, 12) by the same factor,
    // whatever the frame's own move.
    EXPECT_EQ(f.inBox->geometry(), QRect(9, 12, 150, 66));
    EXPECT_EQ(f.ownFont->geometry(), QRect(30, 120, 90, 75));
    // A font set on the control itself does not follow the window's, so it has to be zoomed
    // separately: 17 x 3 = 51.
    EXPECT_EQ(f.ownFont->font().pixelSize(), 51);
    EXPECT_EQ(f.list->geometry(), QRect(30, 210, 180, 75));
    // Moved, its size left to it.
    EXPECT_EQ(f.ownSize->geometry(), QRect(480, 30, 13, 17));
    // Inherited fonts follow the window's, which is the application's zoomed.
    EXPECT_EQ(QFontInfo(f.inBox->font()).pixelSize(), 3 * windowFontPx);
    EXPECT_EQ(QFontInfo(f.framed->font()).pixelSize(), 3 * windowFontPx);
    // Not a control of the table, and not a part of one.
    EXPECT_EQ(f.unnamed->geometry(), QRect(1, 2, 3, 4));
    EXPECT_EQ(f.list->viewport()->geometry(), viewportBefore);
}

TEST(FormZoom, ZoomsChangeFromWhatTheFormHadAtOneAndBackToExactlyThat) {
    Form f;
    // Takes down place, size and real font size of every descendant, the inner parts of the list
    // included, so that two equal snapshots show that none of these changed.
    const auto snapshot = [&f] {
        std::vector<QString> lines;
        for (QWidget* w : f.window.findChildren<QWidget*>()) {
            lines.push_back(
                w->objectName() + QLatin1Char(' ') + QString::number(w->geometry().x()) +
                QLatin1Char(',') + QString::number(w->geometry().y()) + QLatin1Char(' ') +
                QString::number(w->width()) + QLatin1Char('x') + QString::number(w->height()) +
                QLatin1Char(' ') + QString::number(QFontInfo(w->font()).pixelSize()));
        }
        lines.push_back(QString::number(f.window.minimumWidth()));
        return lines;
    };
    const std::vector<QString> atOne = snapshot();
    zoom::applyToForm(f.window, 1); // never zoomed: nothing happens
    EXPECT_EQ(snapshot(), atOne);
    // Qt sets this attribute once a widget is given a font of its own. Still unset, it shows that
    // the call at zoom 1 did not even touch the window's font.
    EXPECT_FALSE(f.window.testAttribute(Qt::WA_SetFont));

    zoom::applyToForm(f.window, 2);
    // At 2 the button measures 100 x 44. Multiplying that by 3 would make it 300 x 132, so the
    // sizes at 1 have to be kept and used for each change.
    zoom::applyToForm(f.window, 3);
    EXPECT_EQ(f.inBox->geometry(), QRect(9, 12, 150, 66)) << "from its size at 1, not at 2";
    zoom::applyToForm(f.window, 1);
    EXPECT_EQ(snapshot(), atOne);
}

TEST(FormZoom, TheZoomInUseSetsTheApplicationFontAndLaysOutTheFormsThatFollow) {
    // Declared first and so destroyed last: the form and the spy are gone when the zoom is set
    // back.
    ZoomBackToOne back;
    const QFont base = zoom::baseApplicationFont();
    Form f;
    zoom::follow(f.window);
    QSignalSpy changes(&zoom::notifier(), &zoom::Notifier::changed);
    EXPECT_EQ(zoom::current(), 1);
    EXPECT_EQ(f.box->geometry(), QRect(50, 10, 100, 60));

    zoom::setCurrent(2);
    EXPECT_EQ(zoom::current(), 2);
    // Stops the test if no signal came, since the next line reads the first one.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 2);
    EXPECT_EQ(QFontInfo(QApplication::font()).pixelSize(), 2 * QFontInfo(base).pixelSize());
    EXPECT_EQ(f.box->geometry(), QRect(100, 20, 200, 120));
    // A window made now, laid out by Qt, takes the larger font.
    QLabel later(QStringLiteral("後"));
    EXPECT_EQ(QFontInfo(later.font()).pixelSize(), 2 * QFontInfo(base).pixelSize());

    zoom::setCurrent(2);
    EXPECT_EQ(changes.count(), 1) << "the zoom in use already: nothing to tell";
    // A zoom beyond the range is held to the largest one rather than refused.
    zoom::setCurrent(9);
    EXPECT_EQ(zoom::current(), zoom::kMaxZoom);

    zoom::setCurrent(1);
    // Compares the whole font, not just its size: going back to 1 has to bring back the very font
    // the application began with.
    EXPECT_EQ(QApplication::font(), base);
    EXPECT_EQ(f.box->geometry(), QRect(50, 10, 100, 60));
}

} // namespace
