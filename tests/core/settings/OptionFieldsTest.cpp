/*
 * Checks the typed references that tie a settings key to a member of SettingsBuffer, and the
 * table-driven reading and writing of extra options built on them. A Field holds the record and
 * kind of value and finds its member in whichever buffer it is given. The option tests run a small
 * table through a temporary INI file, so that file is the one path between the buffer written and
 * the buffer read.
 */
#include "core/settings/OptionFields.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Settings;

TEST(OptionFields, AFieldReachesItsMemberInAnyBuffer) {
    struct Case {
        Field field;
        Record record;
        Value value;
        // Gives the address of the member by plain access, to compare with the one the field
        // computes.
        FieldRef (*expected)(SettingsBuffer&);
    } const cases[] = {
        {field<&FolderInfo::tapeFolder>(), Record::Folders, Value::Text,
         [](SettingsBuffer& b) -> FieldRef { return &b.folderInfo.tapeFolder; }},
        {field<&PanelInfo::leadingZero>(), Record::Panel, Value::Number,
         [](SettingsBuffer& b) -> FieldRef { return &b.panelInfo.leadingZero; }},
        {field<&PanelInfo::panelFile, 2>(), Record::Panel, Value::Text,
         [](SettingsBuffer& b) -> FieldRef { return &b.panelInfo.panelFile[2]; }},
        {field<&DegitInfo::litColour>(), Record::Digits, Value::Colour,
         [](SettingsBuffer& b) -> FieldRef { return &b.degitInfo.litColour; }},
        {field<&ChimeiInfo::tsugiwaFontMode>(), Record::Names, Value::Number,
         [](SettingsBuffer& b) -> FieldRef { return &b.chimeiInfo.tsugiwaFontMode; }},
        {field<&SoundInfo::tapeSoundByFlag, 0>(), Record::Sounds, Value::Text,
         [](SettingsBuffer& b) -> FieldRef { return &b.soundInfo.tapeSoundByFlag[0]; }},
        {field<&SeiriPrevInfo::dateFixed>(), Record::Preview, Value::Number,
         [](SettingsBuffer& b) -> FieldRef { return &b.seiriPrevInfo.dateFixed; }},
    };
    // Two buffers show that a field refers to a member's position and not to one fixed object: the
    // same field must give a different address in each.
    SettingsBuffer one, other;
    for (const Case& c : cases) {
        EXPECT_TRUE(c.field.bound());
        EXPECT_EQ(c.field.record, c.record);
        EXPECT_EQ(c.field.value, c.value);
        EXPECT_EQ(c.field.at(one), c.expected(one));
        EXPECT_EQ(c.field.at(other), c.expected(other));
    }
    EXPECT_FALSE(Field{}.bound());
}

/// A table as a new option would have it, on fields of every kind.
const std::vector<ExtraOption> kTable = {
    {"Names/Bold", field<&ChimeiInfo::bold>()},
    {"Names/Back", field<&ChimeiInfo::backColour>()},
    {"Sounds/Step", field<&SoundInfo::stepSoundByValue, 1>()},
    {"Digits/Column", field<&DegitInfo::column>()},
};

TEST(ExtraOptions, WhatIsWrittenReadsBackAndTheRestOfTheFileStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath("417.ini");
    {
        // The scope ends before the options are written, because QSettings puts its changes into
        // the file at the latest when it is destroyed.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("Display/Scale", 2);
    }
    SettingsBuffer out;
    out.chimeiInfo.bold = 2;
    // The largest unsigned 32-bit value, 4294967295, does not fit a signed 32-bit number, so it
    // shows that the colour goes through the text without losing its top bit.
    out.chimeiInfo.backColour = 0xFFFFFFFF;
    out.soundInfo.stepSoundByValue[1] = QStringLiteral("/音/二番 = 2.wav");
    out.degitInfo.column = -1;
    ASSERT_TRUE(writeExtraOptions(path, out, kTable).ok());

    SettingsBuffer in;
    readExtraOptions(path, in, kTable);
    EXPECT_EQ(in.chimeiInfo, out.chimeiInfo);
    EXPECT_EQ(in.soundInfo, out.soundInfo);
    EXPECT_EQ(in.degitInfo, out.degitInfo);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Display/Scale").toInt(), 2);
}

TEST(ExtraOptions, AMissingOrUnfitValueKeepsTheFieldsDefault) {
    QTemporaryDir dir;
    const QString path = dir.filePath("417.ini");
    {
        // As an operator might have edited it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One unfit value for each kind of trouble: a word where a number belongs, a negative
        // colour, and 40000, which is past the 32767 a signed 16-bit number can hold.
        file.write("[Names]\nBold=bold\nBack=-5\n[Digits]\nColumn=40000\n");
    }
    SettingsBuffer in;
    readExtraOptions(path, in, kTable);
    // The whole buffer is compared, so an unfit value may neither change its own field nor spill
    // into another.
    EXPECT_EQ(in, SettingsBuffer{});
    // No file at all is a first start.
    readExtraOptions(dir.filePath("none.ini"), in, kTable);
    EXPECT_EQ(in, SettingsBuffer{});
}

TEST(ExtraOptions, AnEmptyTableWritesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("417.ini");
    EXPECT_TRUE(writeExtraOptions(path, SettingsBuffer{}, {}).ok());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
