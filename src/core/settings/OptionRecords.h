#pragma once

#include "core/platform/OleColor.h"
#include "core/unit/UnitModel.h"

#include <QString>
#include <array>
#include <cstdint>

/// The records of the settings file, as plain values: the options dialog hands
/// its state out as records 1 to 6, the windows keep records 7, 8 and 11, and
/// the file codec reads and writes all of them field by field. Nothing here
/// knows a widget. The initialiser of a field of records 1 to 6 is that
/// option's default: a fresh options dialog shows these values.
namespace Settings {

/// Field encodings of the file, as held in memory.
using Flag = int16_t;  ///< option button: 0 not selected, -1 selected
using Check = int16_t; ///< check box: 0 unchecked, 1 checked, 2 grayed
using Index = int16_t; ///< list index, -1 when nothing is selected
using Colour = platform::OleColor;
using Twips = int32_t;

inline constexpr Flag kFlagSelected = -1;
inline constexpr Flag kFlagCleared = 0;

/// Record 1.
struct FolderInfo {
    QString fareFolder; ///< Text2(0)
    QString tapeFolder; ///< Text2(1)

    bool operator==(const FolderInfo&) const = default;
};

/// Record 2.
struct PanelInfo {
    Check autoSeiriNum = 1;             ///< Check1
    Colour seiriColourOff = 0xFFFFFF;   ///< Command5(0), white
    Colour seiriColourOn1 = 0xC0FFC0;   ///< Command5(1), light green
    Colour seiriColourOn2 = 0xC0FFC0;   ///< Command5(2), light green
    Index seiriNumMode = 0;             ///< Combo2
    Check leadingZero = 0;              ///< Check2
    Flag builtInPanels = kFlagSelected; ///< Option3(0)
    Flag panelsPerState = kFlagCleared; ///< Option3(1)
    Flag offBuiltIn = kFlagSelected;    ///< Option3(7)
    Flag offUser = kFlagCleared;        ///< Option3(6)
    Flag on1BuiltIn = kFlagSelected;    ///< Option3(3)
    Flag on1User = kFlagCleared;        ///< Option3(2)
    Flag on2BuiltIn = kFlagSelected;    ///< Option3(4)
    Flag on2User = kFlagCleared;        ///< Option3(5)
    std::array<QString, 3> panelFile;   ///< txtSelectPanel(0) to (2)

    bool operator==(const PanelInfo&) const = default;
};

/// Record 3.
struct DegitInfo {
    Colour backColour = 0x808080;  ///< Command8(0), grey
    Colour unlitColour = 0x969696; ///< Command8(1), lighter grey
    Colour litColour = 0x72D2F8;   ///< Command8(2), amber
    Check showPosition = 0;        ///< Check3(0)
    Index positionCell = 0;        ///< Combo4(0)
    Check countFromZero = 0;       ///< Check3(4)
    Check showTicketNo = 0;        ///< Check3(1)
    Index ticketNoCell = 0;        ///< Combo4(1)
    Check showRoute = 0;           ///< Check3(2)
    Index routeCell = 0;           ///< Combo4(2)
    Check showColumn = 0;          ///< Check3(3)
    Index column = 0;              ///< Combo4(4)
    Index columnCell = 0;          ///< Combo4(3)

    bool operator==(const DegitInfo&) const = default;
};

/// Record 4.
struct ChimeiInfo {
    Colour backColour = 0x808080;    ///< Command9(0), grey
    Colour textColour = 0x00FFFF;    ///< Command9(1), yellow
    Index fontMode = -1;             ///< Combo3, nothing selected
    Check bold = 0;                  ///< Check4
    Index tsugiwaMode = -1;          ///< Combo6, nothing selected
    Colour tsugiwaColour = 0x00FFFF; ///< Command9(2), yellow
    Index tsugiwaFontMode = -1;      ///< Combo5, nothing selected
    Check tsugiwaBold = 0;           ///< Check5

    bool operator==(const ChimeiInfo&) const = default;
};

/// Record 5.
struct SoundInfo {
    QString routeSound;                      ///< txtSelectSound(0)
    QString resetSound;                      ///< txtSelectSound(1)
    Flag stepFixed = kFlagSelected;          ///< Option2(0)
    Flag stepByColumn = kFlagCleared;        ///< Option2(1)
    Flag stepSync = kFlagCleared;            ///< Option6(0)
    Flag stepAsync = kFlagSelected;          ///< Option6(1)
    QString stepSound;                       ///< txtSelectSound(7)
    Index stepColumn = 0;                    ///< Combo1
    std::array<QString, 3> stepSoundByValue; ///< txtSelectSound(8) to (10)
    Flag tapeFixed = kFlagSelected;          ///< Option2(2)
    Flag tapeByFlag = kFlagCleared;          ///< Option2(3)
    Flag tapeSync = kFlagSelected;           ///< Option7(0)
    Flag tapeAsync = kFlagCleared;           ///< Option7(1)
    QString tapeSound;                       ///< txtSelectSound(3)
    std::array<QString, 3> tapeSoundByFlag;  ///< txtSelectSound(4) to (6)

    bool operator==(const SoundInfo&) const = default;
};

/// Record 6.
struct SeiriPrevInfo {
    Check usePreview = 0;            ///< chkUseSeiriPrev
    QString pluginFile;              ///< txtSeiriPlgDir
    Flag dateNow = kFlagSelected;    ///< Option4(0) of the options dialog
    Flag dateAtRoute = kFlagCleared; ///< Option4(1)
    Flag dateFixed = kFlagCleared;   ///< Option4(2)
    /// Caption of Label10, "yyyy/mm/dd"; a fresh dialog shows the day it
    /// started instead.
    QString fixedDate;

    bool operator==(const SeiriPrevInfo&) const = default;
};

/// Record 7, the control panel.
struct CtrlDataInfo {
    int16_t backEntryFrame = 0;
    int32_t scrollSpeed = 0;
    int32_t scrollInterval = 0;
    Check lateNight = 0;
    Check previewOpen = 0;
    Twips left = 0;
    Twips top = 0;

    bool operator==(const CtrlDataInfo&) const = default;
};

/// Record 8, the fare display window.
struct FormInfo {
    Twips left = 0;
    Twips top = 0;

    bool operator==(const FormInfo&) const = default;
};

/// One entry of record 11, in file order.
struct DegitFormat {
    int16_t Shift = 0;
    int16_t ZeroMode = 0;
    int16_t FillZero = 0;

    bool operator==(const DegitFormat&) const = default;
};

/// Record 10 always holds this; record 11 always has this many entries: one
/// a fare cell of the unit.
inline constexpr int kDegitFormatCount = kModel417.fareCells;

struct SettingsBuffer {
    FolderInfo folderInfo;
    PanelInfo panelInfo;
    DegitInfo degitInfo;
    ChimeiInfo chimeiInfo;
    SoundInfo soundInfo;
    SeiriPrevInfo seiriPrevInfo;
    CtrlDataInfo ctrlDataInfo;
    FormInfo formInfo;
    /// Record 9: handed to every colour dialog of the options, never interpreted.
    platform::CustomColours customColors{};
    /// Record 11: cells Degit(1) to Degit(30) at indices 0 to 29.
    std::array<DegitFormat, kDegitFormatCount> degitFormat{};

    bool operator==(const SettingsBuffer&) const = default;
};

/// The one settings buffer of the run: the records' initial values until the
/// settings file is read. Only the capture and restore procedures of the
/// windows and the file codec touch it.
SettingsBuffer& buffer();

/// The sound file of box txtSelectSound(index) of the options; empty for an
/// index without a box (2 and anything outside 0 to 10).
QString soundFile(const SoundInfo& sound, int index);

/// A check value as a switch: only 1 is on, not the grayed 2.
inline bool isChecked(Check value) {
    return value == 1;
}
/// An option button's flag as a switch.
inline bool isSelected(Flag value) {
    return value != kFlagCleared;
}

} // namespace Settings
