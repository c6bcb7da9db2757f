#include "settings/mdlIniIoEx.h"

#include "display/ChimeiCtl_C2.h"
#include "display/Form1.h"
#include "display/H_Degit.h"
#include "platform/MsgBox.h"
#include "settings/OptionControls.h"
#include "settings/SettingsFile.h"
#include "settings/frmOption.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <new>

namespace mdlIniIoEx {

namespace {

const QString kExtension = QStringLiteral(".in4");

QString& executablePathOverride() {
    static QString path;
    return path;
}

void showError(int number, const QString& description) {
    platform::MsgBox(errorMessage(number, description), platform::vbOKOnly);
}

/// Why a file could not be opened for the save, as an error number.
int openFailure(const QFileInfo& file, QFileDevice::FileError error) {
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) {
        return platform::err::kPathNotFound;
    }
    if (file.isDir()) {
        return platform::err::kPathFileAccess;
    }
    if (error == QFileDevice::PermissionsError || !folder.isWritable()) {
        return platform::err::kPermissionDenied;
    }
    return platform::err::kPathFileAccess;
}

/// Why the new content could not be written or put in place.
int writeFailure(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::ResourceError:
        return platform::err::kDiskFull;
    case QFileDevice::WriteError:
        return platform::err::kDeviceIo;
    case QFileDevice::PermissionsError:
        return platform::err::kPermissionDenied;
    default:
        return platform::err::kPathFileAccess;
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // The new content goes into a file of its own next to the old one, which
    // then takes the old one's place in one step: a save that fails part way
    // leaves the previous settings as they were, never a cut file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw SettingsError(openFailure(QFileInfo(path), file.error()), path);
    }
    // The explicit flush matters: a write that fails only when the buffer
    // goes out at commit would otherwise still put the cut file in place.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        const QFileDevice::FileError error = file.error();
        file.cancelWriting();
        throw SettingsError(writeFailure(error), path);
    }
}

QByteArray readFile(const QString& path) {
    if (path.isEmpty()) {
        throw SettingsError(platform::err::kBadFileName, path);
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        throw SettingsError(platform::err::kFileNotFound, path);
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        throw SettingsError(platform::err::kPathFileAccess, path);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw SettingsError(platform::err::kDeviceIo, path);
    }
    return bytes;
}

void captureCells(SettingsBuffer& b, const Form1* display) {
    b.degitFormat = {};
    if (display == nullptr) {
        return;
    }
    for (int i = 1; i <= kDegitFormatCount; ++i) {
        const H_Degit* cell = display->Degit[static_cast<size_t>(i)];
        DegitFormat& entry = b.degitFormat[static_cast<size_t>(i - 1)];
        entry.ZeroMode = cell->ZeroMode();
        entry.Shift = cell->Shift();
        entry.FillZero = cell->FillZero();
    }
}

void colourCell(H_Degit* cell, const DegitInfo& d) {
    cell->setColours(d.backColour, d.unlitColour, d.litColour);
}

/// The cells, the clock cells and the strip take their formats and colours
/// straight from the buffer, before the options dialog takes its records.
void applyToDisplay(Form1& display, const SettingsBuffer& b) {
    for (int i = 1; i <= kDegitFormatCount; ++i) {
        H_Degit* cell = display.Degit[static_cast<size_t>(i)];
        const DegitFormat& entry = b.degitFormat[static_cast<size_t>(i - 1)];
        cell->setZeroMode(entry.ZeroMode);
        cell->setShift(entry.Shift);
        cell->setFillZero(entry.FillZero);
        colourCell(cell, b.degitInfo);
        cell->setValue(QStringLiteral(" "));
    }
    for (H_Degit* clock : display.TimeDegit) {
        colourCell(clock, b.degitInfo);
    }
    ChimeiCtl_C2* strip = display.ChimeiCtl;
    const ChimeiInfo& c = b.chimeiInfo;
    strip->setBackColor(c.backColour);
    strip->setForeColor(c.textColour);
    strip->setTsugiwaMode(c.tsugiwaMode);
    strip->setTsugiwaColor(c.tsugiwaColour);
    strip->setTsugiwaBold(c.tsugiwaBold != 0);
    strip->setTsugiwaFontMode(c.tsugiwaFontMode);
}

void load(const SettingsWindows& w) {
    SettingsBuffer& b = buffer();
    b.degitFormat = {};
    const QByteArray bytes = readFile(settingsFilePath());
    b = SettingsFile::decode(bytes);

    if (w.display != nullptr) {
        applyToDisplay(*w.display, b);
    }
    w.options.SetOptionInfo();
    if (w.panel != nullptr) {
        w.panel->SetCtrlDataInfo();
    }
    if (w.display != nullptr) {
        w.display->SetFormInfo({b.formInfo.left, b.formInfo.top});
    }
    w.options.SetProp();
}

void save(const SettingsWindows& w) {
    SettingsBuffer& b = buffer();
    captureCells(b, w.display);
    w.options.GetOptionInfo();
    if (w.panel != nullptr) {
        w.panel->GetCtrlDataInfo();
    }
    if (w.display != nullptr) {
        const Form1::FormInfo at = w.display->GetFormInfo();
        b.formInfo = {at.left, at.top};
    }
    writeFile(settingsFilePath(), SettingsFile::encode(b));
}

/// Runs one of the two procedures; a failure ends up in the error box unless
/// it is one the caller lets pass silently.
template <class Body, class Silent> void guarded(Body body, Silent silent) {
    try {
        body();
    } catch (const platform::RunError& e) {
        // A value a control refuses is never a silent one.
        if (dynamic_cast<const optctl::ControlValueError*>(&e) != nullptr || !silent(e.number())) {
            showError(e.number(), e.description());
        }
    } catch (const std::bad_alloc&) {
        showError(platform::err::kOutOfMemory,
                  platform::errorDescription(platform::err::kOutOfMemory));
    } catch (const std::exception&) {
        showError(platform::err::kInternal, platform::errorDescription(platform::err::kInternal));
    }
}

} // namespace

QString errorMessage(int number, const QString& description) {
    return QStringLiteral("エラー Code:") + QString::number(number) + QStringLiteral("\r\n内容:") +
           description;
}

QString settingsFilePath() {
    const QString program = executablePathOverride().isEmpty()
                                ? QCoreApplication::applicationFilePath()
                                : executablePathOverride();
    if (program.isEmpty()) {
        return QString();
    }
    const QFileInfo info(program);
    // QDir adds the separator only where the folder does not end in one (the
    // root folder does).
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + kExtension);
}

void setExecutablePath(const QString& path) {
    executablePathOverride() = path;
}

void SaveSettings(const SettingsWindows& windows) {
    guarded([&] { save(windows); }, [](int) { return false; });
}

void LoadSettings(const SettingsWindows& windows) {
    // A missing or unnamable file is a start without settings; that holds for
    // these two numbers from any step of the load.
    guarded([&] { load(windows); },
            [](int number) {
                return number == platform::err::kBadFileName ||
                       number == platform::err::kFileNotFound;
            });
}

} // namespace mdlIniIoEx
