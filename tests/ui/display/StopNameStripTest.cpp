/*
 * Compares what a StopNameStrip paints, stores and reports with values worked out in the test.
 * Most drawing tests describe the wanted picture as a list of Cells, which expectedSurface paints
 * through the same GlyphBox and stampDots calls that the strip library offers, and then compare
 * whole images. Such a comparison covers position, face, weight, size, row and colour, but not the
 * shapes of the glyphs themselves. The fixture gives each test a new strip under a manual clock.
 * Since most setters do not redraw, a test sets its properties first and calls show afterwards.
 */
#include "ui/display/StopNameStrip.h"
#include "support/Fixtures.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using strip::Face;

namespace {

constexpr QRgb kGrey = 0xFF808080;    // BackColor 0x808080
// The properties keep red in the low byte while QRgb keeps it in the third byte, so the outer
// bytes change places: 0x80C0FF is red FF, green C0, blue 80, which gives 0xFFFFC080 with full
// alpha.
constexpr QRgb kFore = 0xFFFFC080;    // ForeColor 0x80C0FF as RGB
constexpr QRgb kTsugiwa = 0xFFFFB979; // TsugiwaColor 0x79B9FF as RGB

/// What a cell of the strip must hold: a piece in a face and weight, drawn at
/// a size and row of the glyph box.
struct Cell {
    // Left edge of the cell in surface pixels, not an index: the second of two adjoining cells
    // from 0 has x = 54.
    int x;
    QString text;
    Face face = Face::Gothic;
    bool bold = false;
    QRgb colour = kFore;
    double points = strip::kGlyphPoints;
    int row = 0;
};

/// The whole drawing surface as it must be: background, and each cell's dots.
QImage expectedSurface(int width, const std::vector<Cell>& cells, QRgb back = kGrey) {
    // Width and pixel format take part in QImage's comparison, so a surface of the wrong width
    // fails even when its dots agree.
    QImage img(width, strip::kStripHeightPx, QImage::Format_RGB32);
    img.fill(back);
    for (const Cell& c : cells) {
        // A new box for each cell keeps face, weight, size and row from carrying over, so the
        // expected picture does not depend on drawing order. The strip's own box does carry state,
        // which some tests below rely on.
        strip::GlyphBox box;
        box.setFace(c.face);
        box.setBold(c.bold);
        box.setPoints(c.points);
        box.setRow(c.row);
        box.draw(c.text);
        strip::stampDots(box, img, c.x, 0, c.colour);
    }
    return img;
}

/// Columns of the surface that hold any dot.
std::vector<int> litColumns(const QImage& img, QRgb back = kGrey) {
    std::vector<int> cols;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            if (img.pixel(x, y) != back) {
                cols.push_back(x);
                // One dot is enough; without the break a column would be listed once for each of
                // its dots.
                break;
            }
        }
    }
    return cols;
}

/// Bounding box of the dots in colour inside [x, x + 54).
QRect dotsIn(const QImage& img, int x, QRgb colour) {
    // A null rectangle united with a pixel gives just that pixel, so the first dot needs no
    // special case. If no dot has the colour, the result stays null.
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        // The second bound keeps a cell that reaches past the right edge from reading outside the
        // image.
        for (int i = x; i < x + strip::kStripCellPx && i < img.width(); ++i) {
            if (img.pixel(i, y) == colour) {
                box = box.united(QRect(i, y, 1, 1));
            }
        }
    }
    return box;
}

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

std::vector<Cell> cellsOf(const QStringList& pieces, const strip::Layout& l) {
    std::vector<Cell> cells;
    // Layout positions count from 1 and the list from 0, hence k for x and k - 1 for the piece.
    for (int k = 1; k <= pieces.size(); ++k) {
        cells.push_back({l.x(k), pieces.at(k - 1)});
    }
    return cells;
}

// The two prefix cells stand at 0 and 54 in every layout, so the name's own cells begin at 108 or
// further right. Callers append those to the returned list. smallHa matches TsugiwaMode 1, and
// only the second cell changes with it.
std::vector<Cell> prefixCells(Face tsugi, Face ha, bool bold, bool smallHa) {
    Cell t{0, u8("次"), tsugi, bold, kTsugiwa};
    Cell h{strip::kStripCellPx, u8("は"), ha, bold, kTsugiwa};
    if (smallHa) {
        h.points = strip::kSmallHaPoints;
        h.row = strip::kSmallHaRow;
    }
    return {t, h};
}

class StripWidget : public testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the manual clock is in
    // place before the strip exists and outlives it. Keep it first.
    ScopedManualClock time;
    StopNameStrip ctl{nullptr};

    void show(const QString& name) {
        QString n = name;
        ctl.showName(n);
    }
};

// --- properties ---------------------------------------------------------------

TEST_F(StripWidget, ANewInstanceHasTheDesignValues) {
    EXPECT_EQ(ctl.objectName(), QStringLiteral("ChimeiCtl"));
    EXPECT_EQ(ctl.size(), QSize(432, 56));
    // Reading by name pins the property names as well as the values: an unknown name yields an
    // invalid QVariant, which equals none of these.
    const std::pair<const char*, QVariant> values[] = {
        {"BackColor", 0x808080u},
        {"ForeColor", 0x80C0FFu},
        {"Speed", 5},
        {"ScrollStartWait", 1500},
        {"Mode", 0},
        {"Appearance", 1},
        {"FontMode", 0},
        {"FontBold", false},
        {"TsugiwaMode", 0},
        {"TsugiwaColor", 0x79B9FFu},
        {"TsugiwaFontMode", 0},
        {"TsugiwaBold", false},
    };
    for (const auto& [name, value] : values) {
        EXPECT_EQ(ctl.property(name), value) << name;
    }
    // The window shows plain background.
    const QImage shown = ctl.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), kGrey);
    EXPECT_EQ(shown.pixel(431, 55), kGrey);
}

TEST_F(StripWidget, TsugiwaModeOutsideZeroToTwoIsStoredAsZero) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {100, 0}};
    for (const auto& [given, stored] : cases) {
        // Starting from 2 shows that the write itself stores the 0. If the setter merely ignored
        // 3, the value would stay 2 and the case would fail.
        ctl.setTsugiwaMode(2);
        ctl.setProperty("TsugiwaMode", given);
        EXPECT_EQ(ctl.TsugiwaMode(), stored) << given;
    }
}

TEST_F(StripWidget, EverySetterMarksItsPropertyChanged) {
    QStringList changed;
    QObject::connect(&ctl, &StopNameStrip::propertyChanged,
                     [&](const QString& name) { changed.append(name); });
    const QMetaObject* mo = ctl.metaObject();
    QStringList expected;
    // propertyOffset skips what the base classes declare, so only the strip's own properties are
    // written, in declaration order.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant v = p.read(&ctl);
        // The value written is the one just read, so the signal has to come even when nothing
        // changes. A setter that returns early on an equal value would break this.
        ASSERT_TRUE(p.write(&ctl, v));
        expected.append(QString::fromLatin1(p.name()));
    }
    EXPECT_EQ(expected.size(), 12);
    EXPECT_EQ(changed, expected);
}

TEST_F(StripWidget, OnlyBackColorRepaintsAtOnceAndItErasesTheName) {
    // A name must be on the strip first; on a blank surface neither the unchanged picture nor the
    // erasing would show anything.
    show(u8("系統設定"));
    const QImage drawn = ctl.picture();
    ctl.setForeColor(0x0000FF);
    ctl.setFontMode(1);
    ctl.setTsugiwaMode(2);
    ctl.setFontBold(true);
    EXPECT_EQ(ctl.picture(), drawn);

    ctl.setBackColor(0x000000);
    EXPECT_EQ(ctl.BackColor(), 0x000000u);
    const QImage shown = ctl.grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            ASSERT_EQ(shown.pixel(x, y), 0xFF000000) << x << "," << y;
        }
    }
    // The next name comes in the new colours.
    show(u8("駅"));
    std::vector<Cell> cells = prefixCells(Face::Gothic, Face::Gothic, false, false);
    // The earlier setters take effect only now: 0x0000FF has red in the low byte and so paints as
    // FFFF0000, FontMode 1 gives Mincho, and the weight is bold. The prefix keeps its own colour,
    // face and weight.
    cells.push_back({242, u8("駅"), Face::Mincho, true, 0xFFFF0000});
    EXPECT_EQ(ctl.picture(), expectedSurface(432, cells, 0xFF000000));
}

// --- persistence --------------------------------------------------------------

TEST_F(StripWidget, ANewInstanceStoresOnlyItsForeground) {
    PropertyBag bag;
    ctl.writeProperties(bag);
    ASSERT_EQ(bag.entries().size(), 1u);
    EXPECT_EQ(bag.entries().at(0).first, QStringLiteral("ForeColor"));
    // 8438015 is 0x80C0FF. It is stored because the design foreground differs from the store
    // default 0x00BEFF; the other eleven properties start at their store defaults and are left
    // out.
    EXPECT_EQ(bag.entries().at(0).second.toInt(), 8438015);
    // At the store default the foreground is left out too.
    ctl.setForeColor(0x00BEFF);
    // The bag still held ForeColor from the first write, so finding it empty also shows that
    // writing does not leave old entries behind.
    ctl.writeProperties(bag);
    EXPECT_TRUE(bag.isEmpty());
}

TEST_F(StripWidget, PropertiesAreStoredInOrderWithTheirWidths) {
    ctl.setBackColor(0x112233);
    ctl.setForeColor(0x445566);
    ctl.setSpeed(120);
    // 70000 is beyond the 32767 a 16-bit value can hold, so this entry would be damaged if it were
    // stored as Short like Speed.
    ctl.setScrollStartWait(70000);
    ctl.setMode(3);
    ctl.setAppearance(0);
    ctl.setFontMode(4);
    ctl.setFontBold(true);
    ctl.setTsugiwaMode(1);
    ctl.setTsugiwaColor(0x0000FF);
    ctl.setTsugiwaFontMode(2);
    ctl.setTsugiwaBold(true);
    PropertyBag bag;
    ctl.writeProperties(bag);
    const auto& stored = bag.entries();
    struct Row {
        const char* key;
        QMetaType::Type type;
        QVariant value;
    };
    const Row rows[] = {
        {"BackColor", QMetaType::Int, 0x112233},
        {"ForeColor", QMetaType::Int, 0x445566},
        {"Speed", QMetaType::Short, 120},
        {"ScrollStartWait", QMetaType::Int, 70000},
        {"Mode", QMetaType::Short, 3},
        {"Appearance", QMetaType::Short, 0},
        {"FontMode", QMetaType::Short, 4},
        {"FontBold", QMetaType::Bool, true},
        {"TsugiwaMode", QMetaType::Short, 1},
        {"TsugiwaColor", QMetaType::Int, 0x0000FF},
        {"TsugiwaFontMode", QMetaType::Short, 2},
        {"TsugiwaBold", QMetaType::Bool, true},
    };
    // Each value set above differs from its store default; one that matched would be left out and
    // shift the rows after it.
    ASSERT_EQ(stored.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(stored.at(i).first, QString::fromLatin1(rows[i].key)) << i;
        // The type is checked on its own because toInt below gives the same number for a Short and
        // an Int.
        EXPECT_EQ(stored.at(i).second.typeId(), rows[i].type) << rows[i].key;
        EXPECT_EQ(stored.at(i).second.toInt(), rows[i].value.toInt()) << rows[i].key;
    }

    StopNameStrip copy(nullptr);
    copy.readProperties(bag);
    PropertyBag again;
    copy.writeProperties(again);
    EXPECT_EQ(again.entries(), stored);
}

TEST_F(StripWidget, AMissingKeyReadsAsItsStoreDefault) {
    // Both start away from their defaults, so the values checked below can only come from the
    // read: Speed from the bag, TsugiwaColor from its default.
    ctl.setSpeed(300);
    ctl.setTsugiwaColor(0x123456);
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Speed"), QVariant::fromValue<qint16>(40), QVariant());
    ctl.readProperties(bag);
    EXPECT_EQ(ctl.Speed(), 40);
    EXPECT_EQ(ctl.TsugiwaColor(), 0x79B9FFu);
    // The stored foreground's default is not the design foreground.
    EXPECT_EQ(ctl.ForeColor(), 0x00BEFFu);
}

TEST_F(StripWidget, StoredValuesAreAppliedWithoutTheSetters) {
    QStringList changed;
    QObject::connect(&ctl, &StopNameStrip::propertyChanged,
                     [&](const QString& name) { changed.append(name); });
    show(u8("系統設定"));
    PropertyBag bag;
    // The setter would turn 5 into 0, so a stored 5 tells the two paths apart.
    bag.WriteProperty(QStringLiteral("TsugiwaMode"), QVariant::fromValue<qint16>(5), QVariant());
    bag.WriteProperty(QStringLiteral("BackColor"), QVariant::fromValue<qint32>(0x0000FF),
                      QVariant());
    ctl.readProperties(bag);
    EXPECT_EQ(ctl.TsugiwaMode(), 5); // no range check on reading
    EXPECT_TRUE(changed.isEmpty());
    // The background applies to the strip: the name is gone.
    EXPECT_EQ(litColumns(ctl.picture(), 0xFFFF0000), std::vector<int>{});
    EXPECT_EQ(ctl.grab().toImage().pixel(200, 30), 0xFFFF0000);
}

// --- layout -------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    int tsugiwaMode;
    // Left edges of the name's pieces only; the prefix cells are added by the test when the mode
    // is not 0.
    std::vector<int> xs;
    int width;
    bool scrolls;
};

TEST_F(StripWidget, CellsGoWhereTheLayoutTableSays) {
    // Up to 432 pixels the pieces are spread out: four get 108 each, and centring 54 in 108 leaves
    // 27, hence 27, 135, 243, 351. A prefix takes the first 108, so six more cells end exactly at
    // 432, while a seventh makes 108 + 7 * 54 = 486 and scrolls. Without a prefix eight cells fit
    // and the ninth scrolls. The lone piece stands at 188 and 242, one pixel left of the exact
    // middle.
    const LayoutCase cases[] = {
        {"系統設定", 0, {27, 135, 243, 351}, 432, false},
        {"駅", 0, {188}, 432, false},
        {"駅", 2, {242}, 432, false},
        {"市立総合病院", 2, {108, 162, 216, 270, 324, 378}, 432, false},
        {"市立総合病院前", 2, {108, 162, 216, 270, 324, 378, 432}, 486, true},
        {"市立総合病院前口", 0, {0, 54, 108, 162, 216, 270, 324, 378}, 432, false},
        {"市立総合病院前北口", 0, {0, 54, 108, 162, 216, 270, 324, 378, 432}, 486, true},
        {"ABCD", 0, {81, 297}, 432, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ctl.setTsugiwaMode(c.tsugiwaMode);
        show(u8(c.name));
        const QStringList pieces = strip::cutPieces(u8(c.name));
        // Stops here on a wrong count, since the loop below indexes the pieces by the size of xs.
        // "ABCD" has two positions because half-width letters go in pairs.
        ASSERT_EQ(pieces.size(), static_cast<qsizetype>(c.xs.size()));
        std::vector<Cell> cells;
        if (c.tsugiwaMode != 0) {
            cells = prefixCells(Face::Gothic, Face::Gothic, false, false);
        }
        for (size_t i = 0; i < c.xs.size(); ++i) {
            cells.push_back({c.xs[i], pieces.at(static_cast<qsizetype>(i))});
        }
        EXPECT_EQ(ctl.pictureWidth(), c.width);
        EXPECT_EQ(ctl.picture(), expectedSurface(c.width, cells));
        EXPECT_EQ(ctl.stopScroll(), !c.scrolls);
    }
}

TEST_F(StripWidget, TwoHalfWidthLettersShareACell) {
    show(u8("ABCD"));
    // "AB" in the left cell: both letters' dots lie within it, one left of
    // the other's middle.
    const QRect ab = dotsIn(ctl.picture(), 81, kFore);
    EXPECT_GE(ab.left(), 81);
    // 27 is half a cell: the dots must begin in the left half and, as the next check says, reach
    // into the right half.
    EXPECT_LT(ab.left(), 81 + 27);
    EXPECT_GE(ab.right(), 81 + 27);
    EXPECT_EQ(ctl.picture(), expectedSurface(432, {{81, u8("AB")}, {297, u8("CD")}}));
}

TEST_F(StripWidget, TheWindowShowsTheSurfaceOnePixelHigherOverItsBackground) {
    show(u8("系統設定"));
    const QImage surface = ctl.picture();
    const QImage shown = ctl.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(432, 56));
    bool anyDot = false;
    for (int y = 0; y < 55; ++y) {
        for (int x = 0; x < 432; ++x) {
            // Row 0 of the surface is never seen, and window row 55 has no surface row behind it,
            // so it must be plain background.
            ASSERT_EQ(shown.pixel(x, y), surface.pixel(x, y + 1)) << x << "," << y;
            anyDot = anyDot || shown.pixel(x, y) == kFore;
        }
    }
    // Without this, two blank pictures would pass the loop above.
    EXPECT_TRUE(anyDot);
    for (int x = 0; x < 432; ++x) {
        ASSERT_EQ(shown.pixel(x, 55), kGrey) << x;
    }
}

TEST_F(StripWidget, AnEmptyNameClearsTheStripAndLeavesTheLayout) {
    ctl.setTsugiwaMode(1);
    show(u8("市立総合病院前")); // seven with the prefix: 486 wide
    show(QString());
    EXPECT_EQ(ctl.pictureWidth(), 486);
    EXPECT_FALSE(ctl.stopScroll());
    // The prefix goes too, although TsugiwaMode is still 1; only the width and the scrolling state
    // remain from the last name.
    EXPECT_EQ(ctl.picture(), expectedSurface(486, {}));
    const QImage shown = ctl.grab().toImage();
    EXPECT_EQ(litColumns(shown), std::vector<int>{});
}

// --- drawing ------------------------------------------------------------------

TEST_F(StripWidget, VerticalFormsAreDrawnHorizontalAndWrittenBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"丨", "ー"}, {"｜", "－"}, {"↓", "→"}, {"↑", "←"}};
    for (const auto& [from, to] : cases) {
        show(u8(from));
        EXPECT_EQ(ctl.picture(), expectedSurface(432, {{188, u8(to)}})) << from;
        int32_t x = 0;
        int32_t y = 0;
        QString piece = u8(from);
        // drawCell takes the piece by reference and replaces it with the horizontal form, so a
        // caller's string changes.
        ctl.drawCell(x, y, piece);
        EXPECT_EQ(piece, u8(to));
    }
}

TEST_F(StripWidget, DrawDot54DrawsOneCellAtTheGivenCorner) {
    // Leaves a blank surface of the normal width, so that the one cell drawn below is all there is
    // to compare.
    show(QString());
    int32_t x = 100;
    int32_t y = 2;
    QString piece = u8("駅");
    ctl.drawCell(x, y, piece);
    QImage expected = expectedSurface(432, {});
    strip::GlyphBox box;
    box.draw(piece);
    strip::stampDots(box, expected, 100, 2, kFore);
    EXPECT_EQ(ctl.picture(), expected);
}

struct FaceCase {
    int fontMode;
    const char* name;
    // One face for each piece, not each letter: "AB" is a single piece and has a single entry.
    std::vector<Face> faces;
};

TEST_F(StripWidget, EachCellTakesItsFaceByFontModeAndCode) {
    const Face G = Face::Gothic;
    const Face M = Face::Mincho;
    // Half-width pairs do not follow the full-width letter. In mode 4 "Ａ" is Gothic but "AB" is
    // Mincho, and in mode 2 it is the other way round; both times the pair has the face of "駅".
    const FaceCase cases[] = {
        {0, "Ａ駅え", {G, G, G}}, {1, "Ａ駅え", {M, M, M}}, {2, "Ａ駅え", {M, G, M}},
        {3, "Ａ駅え", {G, M, G}}, {4, "Ａ駅え", {G, M, M}}, {4, "AB", {M}},
        {2, "AB", {G}},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "FontMode " << c.fontMode << " " << c.name);
        ctl.setFontMode(c.fontMode);
        show(u8(c.name));
        const QStringList pieces = strip::cutPieces(u8(c.name));
        std::vector<Cell> cells = cellsOf(pieces, strip::layoutFor(pieces.size(), false));
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i].face = c.faces[i];
        }
        EXPECT_EQ(ctl.picture(), expectedSurface(432, cells));
    }
}

TEST_F(StripWidget, TheNameCanBeBoldWhileThePrefixIsNot) {
    ctl.setFontBold(true);
    ctl.setTsugiwaBold(false);
    ctl.setTsugiwaMode(2);
    show(u8("駅"));
    std::vector<Cell> cells = prefixCells(Face::Gothic, Face::Gothic, false, false);
    cells.push_back({242, u8("駅"), Face::Gothic, true});
    EXPECT_EQ(ctl.picture(), expectedSurface(432, cells));
    // and the other way round
    ctl.setFontBold(false);
    ctl.setTsugiwaBold(true);
    show(u8("駅"));
    cells = prefixCells(Face::Gothic, Face::Gothic, true, false);
    cells.push_back({242, u8("駅")});
    EXPECT_EQ(ctl.picture(), expectedSurface(432, cells));
}

TEST_F(StripWidget, PrefixModeOneDrawsASmallerLowerHa) {
    ctl.setTsugiwaMode(1);
    show(u8("駅"));
    std::vector<Cell> cells = prefixCells(Face::Gothic, Face::Gothic, false, true);
    cells.push_back({242, u8("駅")});
    EXPECT_EQ(ctl.picture(), expectedSurface(432, cells));
    // Measured before the next show, which replaces the picture.
    const QRect smallHa = dotsIn(ctl.picture(), 54, kTsugiwa);

    ctl.setTsugiwaMode(2);
    show(u8("駅"));
    const QRect fullHa = dotsIn(ctl.picture(), 54, kTsugiwa);
    const QRect tsugi = dotsIn(ctl.picture(), 0, kTsugiwa);
    EXPECT_LT(smallHa.height(), fullHa.height());
    EXPECT_LT(smallHa.width(), fullHa.width());
    // Drawn 4 rows lower in the glyph box: 12 pixels lower on the strip,
    // less what the smaller size takes off its top.
    EXPECT_GE(smallHa.top(), fullHa.top() + 12 - 3 * 2);
    EXPECT_GT(smallHa.bottom(), fullHa.bottom());
    EXPECT_LT(tsugi.right(), 54);
    EXPECT_GE(fullHa.left(), 54);
}

TEST_F(StripWidget, PrefixFacesByTsugiwaFontMode) {
    const Face G = Face::Gothic;
    const Face M = Face::Mincho;
    // Modes 1 and 3 give the two cells different faces, which catches a swap that modes 0 and 2
    // would hide.
    const std::tuple<int, Face, Face> cases[] = {{0, G, G}, {1, G, M}, {2, M, M}, {3, M, G}};
    ctl.setTsugiwaMode(2);
    for (const auto& [mode, tsugi, ha] : cases) {
        ctl.setTsugiwaFontMode(mode);
        show(u8("駅"));
        std::vector<Cell> cells = prefixCells(tsugi, ha, false, false);
        cells.push_back({242, u8("駅")});
        EXPECT_EQ(ctl.picture(), expectedSurface(432, cells)) << mode;
    }
}

TEST_F(StripWidget, AnUnknownTsugiwaFontModeKeepsTheLastFace) {
    ctl.setFontMode(1); // the name in Mincho
    show(u8("駅"));
    // Changing FontMode does not touch the face already in the glyph box; it is next chosen when a
    // name cell is drawn. The prefix is drawn before that, so with mode 7 choosing nothing it
    // comes out in Mincho, and the name after it in Gothic.
    ctl.setFontMode(0);
    ctl.setTsugiwaMode(2);
    ctl.setTsugiwaFontMode(7);
    show(u8("駅"));
    // The prefix keeps the Mincho of the last cell drawn before it.
    std::vector<Cell> cells = prefixCells(Face::Mincho, Face::Mincho, false, false);
    cells.push_back({242, u8("駅")});
    EXPECT_EQ(ctl.picture(), expectedSurface(432, cells));
}

TEST_F(StripWidget, ThePrefixLeavesTheGlyphBoxAtFourteenPointsRowZeroRegular) {
    ctl.setTsugiwaMode(1);
    ctl.setTsugiwaBold(true);
    // Called directly so the box can be looked at before any name cell uses it. Mode 1 and the
    // bold prefix make size, row and weight all differ on the way, so each has something to be put
    // back; otherwise the name would be drawn small, low or bold.
    ctl.drawPrefix();
    EXPECT_EQ(ctl.glyphBox().points(), strip::kGlyphPoints);
    EXPECT_EQ(ctl.glyphBox().row(), 0);
    EXPECT_FALSE(ctl.glyphBox().bold());
    // FontBold applies to the glyph box at once.
    ctl.setFontBold(true);
    EXPECT_TRUE(ctl.glyphBox().bold());
}

} // namespace
