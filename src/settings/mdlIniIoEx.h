#pragma once

#include "platform/RunError.h"

#include "companion/Companion.h"
#include "platform/OleColor.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

/// The settings buffer: one instance of each record of the settings file, in
/// the file's field order, so that the file codec reads and writes them field
/// by field. Only the capture and restore procedures of the three windows and
/// the file codec touch it; the rest of the system reads the option controls.
namespace mdlIniIoEx {

/// Field encodings of the file, as held in memory.
using Flag = int16_t;  ///< option button: 0 not selected, -1 selected
using Check = int16_t; ///< check box: 0 unchecked, 1 checked, 2 grayed
using Index = int16_t; ///< list index, -1 when nothing is selected
using Colour = platform::OleColor;
using Twips = int32_t;

inline constexpr Flag kFlagSelected = -1;
inline constexpr Flag kFlagCleared = 0;

/// Window positions are kept in twips, 15 to a pixel of a 96 dpi screen.
inline constexpr int kTwipsPerPixel = 15;
/// A position far enough out to need more than 32 bits of twips is kept as
/// the furthest one the file can hold, on the same side of the screen.
inline Twips toTwips(int px) {
    const int64_t twips = static_cast<int64_t>(px) * kTwipsPerPixel;
    return static_cast<Twips>(std::clamp<int64_t>(twips, std::numeric_limits<Twips>::min(),
                                                  std::numeric_limits<Twips>::max()));
}
/// Rounded to the nearest pixel; every value of the file has one.
inline int toPixels(Twips twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

/// Record 1.
struct FolderInfo {
    QString fareFolder; ///< Text2(0)
    QString tapeFolder; ///< Text2(1)

    bool operator==(const FolderInfo&) const = default;
};

/// Record 2.
struct PanelInfo {
    Check autoSeiriNum = 0;           ///< Check1
    Colour seiriColourOff = 0;        ///< Command5(0)
    Colour seiriColourOn1 = 0;        ///< Command5(1)
    Colour seiriColourOn2 = 0;        ///< Command5(2)
    Index seiriNumMode = 0;           ///< Combo2
    Check leadingZero = 0;            ///< Check2
    Flag builtInPanels = 0;           ///< Option3(0)
    Flag panelsPerState = 0;          ///< Option3(1)
    Flag offBuiltIn = 0;              ///< Option3(7)
    Flag offUser = 0;                 ///< Option3(6)
    Flag on1BuiltIn = 0;              ///< Option3(3)
    Flag on1User = 0;                 ///< Option3(2)
    Flag on2BuiltIn = 0;              ///< Option3(4)
    Flag on2User = 0;                 ///< Option3(5)
    std::array<QString, 3> panelFile; ///< txtSelectPanel(0) to (2)

    bool operator==(const PanelInfo&) const = default;
};

/// Record 3.
struct DegitInfo {
    Colour backColour = 0;   ///< Command8(0)
    Colour unlitColour = 0;  ///< Command8(1)
    Colour litColour = 0;    ///< Command8(2)
    Check showPosition = 0;  ///< Check3(0)
    Index positionCell = 0;  ///< Combo4(0)
    Check countFromZero = 0; ///< Check3(4)
    Check showTicketNo = 0;  ///< Check3(1)
    Index ticketNoCell = 0;  ///< Combo4(1)
    Check showRoute = 0;     ///< Check3(2)
    Index routeCell = 0;     ///< Combo4(2)
    Check showColumn = 0;    ///< Check3(3)
    Index column = 0;        ///< Combo4(4)
    Index columnCell = 0;    ///< Combo4(3)

    bool operator==(const DegitInfo&) const = default;
};

/// Record 4.
struct ChimeiInfo {
    Colour backColour = 0;     ///< Command9(0)
    Colour textColour = 0;     ///< Command9(1)
    Index fontMode = 0;        ///< Combo3
    Check bold = 0;            ///< Check4
    Index tsugiwaMode = 0;     ///< Combo6
    Colour tsugiwaColour = 0;  ///< Command9(2)
    Index tsugiwaFontMode = 0; ///< Combo5
    Check tsugiwaBold = 0;     ///< Check5

    bool operator==(const ChimeiInfo&) const = default;
};

/// Record 5.
struct SoundInfo {
    QString routeSound;                      ///< txtSelectSound(0)
    QString resetSound;                      ///< txtSelectSound(1)
    Flag stepFixed = 0;                      ///< Option2(0)
    Flag stepByColumn = 0;                   ///< Option2(1)
    Flag stepSync = 0;                       ///< Option6(0)
    Flag stepAsync = 0;                      ///< Option6(1)
    QString stepSound;                       ///< txtSelectSound(7)
    Index stepColumn = 0;                    ///< Combo1
    std::array<QString, 3> stepSoundByValue; ///< txtSelectSound(8) to (10)
    Flag tapeFixed = 0;                      ///< Option2(2)
    Flag tapeByFlag = 0;                     ///< Option2(3)
    Flag tapeSync = 0;                       ///< Option7(0)
    Flag tapeAsync = 0;                      ///< Option7(1)
    QString tapeSound;                       ///< txtSelectSound(3)
    std::array<QString, 3> tapeSoundByFlag;  ///< txtSelectSound(4) to (6)

    bool operator==(const SoundInfo&) const = default;
};

/// Record 6.
struct SeiriPrevInfo {
    Check usePreview = 0; ///< chkUseSeiriPrev
    QString pluginFile;   ///< txtSeiriPlgDir
    Flag dateNow = 0;     ///< Option4(0) of the options dialog
    Flag dateAtRoute = 0; ///< Option4(1)
    Flag dateFixed = 0;   ///< Option4(2)
    QString fixedDate;    ///< caption of Label10, "yyyy/mm/dd"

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

/// Record 10 always holds this; record 11 always has this many entries.
inline constexpr int kDegitFormatCount = 30;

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
    CompanionLibrary::CustomColours customColors{};
    /// Record 11: cells Degit(1) to Degit(30) at indices 0 to 29.
    std::array<DegitFormat, kDegitFormatCount> degitFormat{};

    bool operator==(const SettingsBuffer&) const = default;
};

/// The one buffer of the run: all zeros and empty texts until the settings
/// file is read.
SettingsBuffer& buffer();

/// Error numbers of the settings load and save.
inline constexpr int kErrOverflow = platform::err::kOverflow;
inline constexpr int kErrOutOfMemory = platform::err::kOutOfMemory;
inline constexpr int kErrInternal = platform::err::kInternal;
inline constexpr int kErrBadFileName = platform::err::kBadFileName;
inline constexpr int kErrFileNotFound = platform::err::kFileNotFound;
inline constexpr int kErrDeviceIo = platform::err::kDeviceIo;
inline constexpr int kErrDiskFull = platform::err::kDiskFull;
inline constexpr int kErrPermissionDenied = platform::err::kPermissionDenied;
inline constexpr int kErrPathFileAccess = platform::err::kPathFileAccess;
inline constexpr int kErrPathNotFound = platform::err::kPathNotFound;
inline constexpr int kErrNoSuchElement = platform::err::kNoSuchElement;

/// A failure of the settings load or save, or of a restore procedure, with
/// the number and description that the error box shows.
class SettingsError : public platform::RunError {
public:
    explicit SettingsError(int number, const QString& detail = QString())
        : platform::RunError(number), m_detail(detail) {}
    /// What the error was about (a path, a control), for the developer.
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

/// The text of the error box of the load and the save.
QString errorMessage(int number, const QString& description);

/// The settings file: the executable's folder, its name without the
/// extension, then ".in4".
QString settingsFilePath();
/// The program file the settings file is named after. Tests point it into a
/// temporary folder; an empty path goes back to the running executable.
void setExecutablePath(const QString& path);

/// Writes the settings file at exit: captures the fare cells' formats, the
/// options dialog, the control panel and the display window, then replaces
/// the file. A failure shows the error box; the old file then stays as it was.
void SaveSettings();
/// Reads the settings file as the last step of the start and applies it to
/// the cells, the strip, the options dialog and both windows. No file: nothing
/// happens. Any other failure shows the error box and skips the rest.
void LoadSettings();

} // namespace mdlIniIoEx
