/*
 * Checks how a fare cell's settings are saved to and restored from a property bag, an ordered
 * store of named values. Writing passes a default along with the value, and a value equal to it is
 * left out; reading passes a default that is returned when the name is absent. The cell's
 * writeProperties and readProperties build on this, so a cell with default settings leaves the bag
 * empty, and an empty bag brings the defaults back. Reading changes the settings but not the size
 * or the picture already drawn.
 */
#include "core/platform/PropertyBag.h"
#include "ui/display/FareCell.h"

#include <gtest/gtest.h>

namespace {

TEST(PropertyBag, ValuesEqualToTheirDefaultAreNotStored) {
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("A"), 5, 5);
    // The integer widths differ, but a 16-bit 0 still counts as equal to the int default 0.
    bag.WriteProperty(QStringLiteral("B"), QVariant::fromValue<qint16>(0), 0);
    bag.WriteProperty(QStringLiteral("C"), true, true);
    bag.WriteProperty(QStringLiteral("D"), QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_TRUE(bag.isEmpty());
    // A text is never its numeric default, nor the other way round.
    bag.WriteProperty(QStringLiteral("E"), QStringLiteral("0"), 0);
    bag.WriteProperty(QStringLiteral("F"), 0, QString());
    bag.WriteProperty(QStringLiteral("G"), false, true);
    EXPECT_EQ(bag.keys(), QStringList({"E", "F", "G"}));
    // The default given when writing is not remembered: A was dropped as equal to 5, and reading
    // returns the caller's 42.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("A"), 42), QVariant(42));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("E"), 0), QVariant(QStringLiteral("0")));
}

TEST(PropertyBag, RewritingKeepsThePlaceAndTheDefaultRemoves) {
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("A"), 1, 0);
    bag.WriteProperty(QStringLiteral("B"), 2, 0);
    bag.WriteProperty(QStringLiteral("A"), 3, 0);
    EXPECT_EQ(bag.keys(), QStringList({"A", "B"}));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("A"), 0), QVariant(3));
    // Writing the default removes an entry stored earlier, so an outdated 3 cannot survive in a
    // bag that is written again.
    bag.WriteProperty(QStringLiteral("A"), 0, 0);
    EXPECT_EQ(bag.keys(), QStringList({"B"}));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("A"), 9), QVariant(9));
}

TEST(FareCellProperties, AllChangedAreStoredWithTheirTypesInOrder) {
    FareCell cell;
    cell.setBaseForeColor(0x111111);
    cell.setDegitForeColor(0x222222);
    cell.setKeta(5);
    cell.setFillZero(2);
    cell.setZeroMode(3);
    cell.setShift(1);
    cell.setDegitSize(1);
    cell.setDegitStyle(2);
    cell.setValue(QStringLiteral("12"));
    cell.setUserSet(false);
    cell.setBackColor(0x333333);
    PropertyBag bag;
    cell.writeProperties(bag);
    // The order comes from writeProperties, not from the order of the setters: Keta was set third
    // but is stored sixth.
    EXPECT_EQ(bag.keys(),
              QStringList({"BaseForeColor", "DegitForeColor", "FillZero", "ZeroMode", "Shift",
                           "Keta", "DegitSize", "DegitStyle", "Value", "UserSet", "BackColor"}));
    struct TypeCase {
        const char* key;
        int type;
    };
    const TypeCase types[] = {
        {"BaseForeColor", QMetaType::Int}, {"DegitForeColor", QMetaType::Int},
        {"FillZero", QMetaType::Short},    {"ZeroMode", QMetaType::Short},
        {"Shift", QMetaType::Short},       {"Keta", QMetaType::Short},
        {"DegitSize", QMetaType::Short},   {"DegitStyle", QMetaType::Short},
        {"Value", QMetaType::QString},     {"UserSet", QMetaType::Bool},
        {"BackColor", QMetaType::Int},
    };
    for (const TypeCase& t : types) {
        // A missing key would return the empty default, whose type matches none of those listed,
        // so this also catches an absent entry. Value is a QString here because the cell was given
        // text.
        EXPECT_EQ(bag.ReadProperty(QString::fromLatin1(t.key), {}).metaType().id(), t.type)
            << t.key;
    }
}

TEST(FareCellProperties, DefaultsAreLeftOutAndOnlyChangesStored) {
    FareCell cell;
    PropertyBag bag;
    cell.writeProperties(bag);
    EXPECT_TRUE(bag.isEmpty());
    cell.setKeta(3);
    cell.setValue(QVariant::fromValue<qint16>(0));
    // This grey is the cell's default background, and the short 0 above equals the default value,
    // so of the three changes only Keta, 3 instead of 4, is stored.
    cell.setBackColor(0x808080);
    cell.writeProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"Keta"}));
    // A text "0" is not the number 0 and is stored.
    cell.setValue(QStringLiteral("0"));
    cell.writeProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"Keta", "Value"}));
}

TEST(FareCellProperties, ReadingTakesValuesAsTheyAreWithoutRepainting) {
    PropertyBag bag;
    // These values go past what the setters accept; a setter given zero mode 6, for one, would
    // store 0. The defaults passed here serve just to get the entries into the bag.
    bag.WriteProperty(QStringLiteral("Keta"), QVariant::fromValue<qint16>(20), 4);
    bag.WriteProperty(QStringLiteral("Shift"), QVariant::fromValue<qint16>(9), 0);
    bag.WriteProperty(QStringLiteral("ZeroMode"), QVariant::fromValue<qint16>(6), 0);
    bag.WriteProperty(QStringLiteral("FillZero"), QVariant::fromValue<qint16>(-2), 0);
    bag.WriteProperty(QStringLiteral("DegitSize"), QVariant::fromValue<qint16>(8), 0);
    bag.WriteProperty(QStringLiteral("BackColor"), QVariant::fromValue<qint32>(0x0000FF), 0);
    bag.WriteProperty(QStringLiteral("Value"), QStringLiteral("42"), 0);
    bag.WriteProperty(QStringLiteral("UserSet"), false, true);

    FareCell cell;
    const QSize sizeBefore = cell.size();
    const QImage before = cell.grab().toImage();
    cell.readProperties(bag);
    EXPECT_EQ(cell.Keta(), 20);
    EXPECT_EQ(cell.Shift(), 9);
    EXPECT_EQ(cell.ZeroMode(), 6);
    EXPECT_EQ(cell.FillZero(), -2);
    EXPECT_EQ(cell.DegitSize(), 8);
    EXPECT_EQ(cell.BackColor(), 0x0000FFu);
    EXPECT_EQ(cell.Value(), QVariant(QStringLiteral("42")));
    EXPECT_FALSE(cell.UserSet());
    EXPECT_EQ(cell.size(), sizeBefore);
    // grab paints the widget again, so an equal image shows that the cell still draws its earlier
    // picture, despite the new value, digit count and background.
    EXPECT_EQ(cell.grab().toImage(), before);

    // The round trip gives the same store back.
    PropertyBag again;
    cell.writeProperties(again);
    // The two digit colours and DegitStyle were not in the first bag, so they were read as
    // defaults and are left out again. The order is the cell's own, although Keta was written
    // first above.
    EXPECT_EQ(again.keys(), QStringList({"FillZero", "ZeroMode", "Shift", "Keta", "DegitSize",
                                         "Value", "UserSet", "BackColor"}));
    EXPECT_EQ(again.ReadProperty(QStringLiteral("Shift"), 0).toInt(), 9);
}

TEST(FareCellProperties, AnEmptyStoreGivesTheDefaults) {
    FareCell cell;
    cell.setKeta(7);
    cell.setZeroMode(2);
    cell.setValue(5);
    const QImage shown = cell.grab().toImage();
    // A missing entry resets its setting instead of leaving it alone: Keta goes from 7 to 4 and
    // the value from 5 to 0, while the picture drawn for the 5 remains.
    cell.readProperties(PropertyBag());
    EXPECT_EQ(cell.Keta(), 4);
    EXPECT_EQ(cell.ZeroMode(), 0);
    EXPECT_EQ(cell.Value().toInt(), 0);
    EXPECT_EQ(cell.grab().toImage(), shown);
}

} // namespace
