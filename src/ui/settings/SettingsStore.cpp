#include "ui/settings/SettingsStore.h"

#include "core/settings/OptionFields.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsIo.h"
#include "ui/common/MsgBox.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/options/OptionControls.h"
#include "ui/options/OptionsDialog.h"
#include "ui/settings/DisplayOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <new>
#include <unistd.h>
#include <utility>

namespace Settings {

namespace {

const QString kExtension = QStringLiteral(".in4");
const QString kExtraFileName = QStringLiteral("417.ini");

QString& executablePathOverride() {
    static QString path;
    return path;
}

void showError(int number, const QString& description) {
    platform::MsgBox(errorMessage(number, description), platform::vbOKOnly);
}

/// A file or a content that cannot be the settings: the error box says so,
/// which file it was and that the start goes on with the defaults. A file
/// that is there but does not read is moved aside, so that the exit can write
/// a good one and the operator still has the old.
void refuseFile(const QString& path, const platform::RunError& error) {
    const int number = error.number();
    const bool broken =
        number == SettingsFile::kErrCutShort || number == SettingsFile::kErrBadFormat;
    const QString aside = broken ? SettingsIo::moveAside(path) : QString();
    QString text = errorMessage(number, error.description()) +
                   QStringLiteral("\r\n設定ファイル：") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\r\nこの設定ファイルは使えないため、既定の設定を使用します。");
    if (!aside.isEmpty()) {
        text += QStringLiteral("\r\n元のファイルは ") + QDir::toNativeSeparators(aside) +
                QStringLiteral(" に移しました。");
    }
    platform::MsgBox(text, platform::vbOKOnly);
}

/// A missing or unnamable file is a start without settings.
bool isNoFile(int number) {
    return number == platform::err::kBadFileName || number == platform::err::kFileNotFound;
}

void captureCells(SettingsBuffer& b, const DisplayWindow* display) {
    b.degitFormat = {};
    if (display == nullptr) {
        return;
    }
    for (int i = 1; i <= kDegitFormatCount; ++i) {
        const FareCell* cell = display->fareCell[static_cast<size_t>(i)];
        DegitFormat& entry = b.degitFormat[static_cast<size_t>(i - 1)];
        entry.ZeroMode = cell->ZeroMode();
        entry.Shift = cell->Shift();
        entry.FillZero = cell->FillZero();
    }
}

/// The cells take their formats straight from the buffer, and are blanked.
void restoreCells(DisplayWindow& display, const SettingsBuffer& b) {
    for (int i = 1; i <= kDegitFormatCount; ++i) {
        FareCell* cell = display.fareCell[static_cast<size_t>(i)];
        const DegitFormat& entry = b.degitFormat[static_cast<size_t>(i - 1)];
        cell->setZeroMode(entry.ZeroMode);
        cell->setShift(entry.Shift);
        cell->setFillZero(entry.FillZero);
        cell->setValue(QStringLiteral(" "));
    }
}

/// The steps of the load after the file, with a buffer that has been read
/// as a whole.
void apply(const SettingsWindows& w) {
    const SettingsBuffer& b = buffer();
    if (w.display != nullptr) {
        // Cells and strip take their colours straight from the file, before
        // the options dialog takes its records.
        restoreCells(*w.display, b);
        applyDisplayOptions(*w.display, b.panelInfo, b.degitInfo, b.chimeiInfo, nullptr,
                            DisplayScope::CellsAndStripColours);
    }
    w.options.restoreSettings();
    if (w.panel != nullptr) {
        w.panel->restoreSettings();
    }
    if (w.display != nullptr) {
        w.display->restoreWindowPlace({b.formInfo.left, b.formInfo.top});
        // Then everything, from what the dialog accepted.
        applyDisplayOptions(*w.display, w.options.panelInfo(), w.options.degitInfo(),
                            w.options.chimeiInfo(), w.panel);
    }
}

void save(const SettingsWindows& w) {
    SettingsBuffer& b = buffer();
    captureCells(b, w.display);
    w.options.captureSettings();
    if (w.panel != nullptr) {
        w.panel->captureSettings();
    }
    if (w.display != nullptr) {
        const DisplayWindow::FormInfo at = w.display->windowPlace();
        b.formInfo = {at.left, at.top};
    }
    const QString path = settingsFilePath();
    // The configuration folder may not exist before the first save.
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (QFileInfo(path).absolutePath() == QDir(configFolder).absolutePath()) {
        QDir().mkpath(configFolder);
    }
    SettingsIo::writeFile(path, SettingsFile::encode(b), SettingsFile::fileFormat());
    const QString extra = extraSettingsPath();
    if (const platform::WriteResult result = writeExtraOptions(extra, b, w.extraOptions);
        !result.ok()) {
        tellExtraSettingsNotKept(extra, result);
    }
}

struct RunState {
    bool keeps = true;
    bool extraTold = false;
};

RunState& runState() {
    static RunState state;
    return state;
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

QString& settingsFileOverride() {
    static QString path;
    return path;
}

QString settingsFilePath() {
    if (!settingsFileOverride().isEmpty()) {
        return QFileInfo(settingsFileOverride()).absoluteFilePath();
    }
    const QString program = executablePathOverride().isEmpty()
                                ? QCoreApplication::applicationFilePath()
                                : executablePathOverride();
    if (program.isEmpty()) {
        return QString();
    }
    const QFileInfo info(program);
    const QString name = info.completeBaseName() + kExtension;
    // The program keeps its settings beside itself, as the unit's software
    // always did; installed where the user may not write, they go to the
    // user's configuration folder under the same name.
    if (QFileInfo(info.absolutePath()).isDir() &&
        ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0) {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
            .filePath(name);
    }
    // QDir adds the separator only where the folder does not end in one (the
    // root folder does).
    return QDir(info.absolutePath()).filePath(name);
}

QString extraSettingsPath() {
    const QString settings = settingsFilePath();
    if (settings.isEmpty()) {
        return QString();
    }
    return QDir(QFileInfo(settings).absolutePath()).filePath(kExtraFileName);
}

void setExecutablePath(const QString& path) {
    executablePathOverride() = path;
}

void setSettingsFile(const QString& path) {
    settingsFileOverride() = path;
}

bool keepsSettings() {
    return runState().keeps;
}

void setKeepsSettings(bool keeps) {
    runState().keeps = keeps;
}

QString extraSettingsNotKeptText(const QString& path, int number) {
    return errorMessage(number, platform::errorDescription(number)) +
           QStringLiteral("\r\n設定ファイル：") + QDir::toNativeSeparators(path) +
           QStringLiteral("\r\n表示の大きさなど、このファイルに書く設定を保存できません。"
                          "元のファイルはそのまま残っています。"
                          "\r\nこの実行の間、このお知らせはもう表示しません。");
}

void tellExtraSettingsNotKept(const QString& path, const platform::WriteResult& result) {
    if (std::exchange(runState().extraTold, true)) {
        return;
    }
    platform::MsgBox(extraSettingsNotKeptText(path, SettingsIo::failureNumber(result)),
                     platform::vbOKOnly);
}

void forgetExtraSettingsTold() {
    runState().extraTold = false;
}

void SaveSettings(const SettingsWindows& windows) {
    if (!keepsSettings()) {
        return;
    }
    guarded([&] { save(windows); }, [](int) { return false; });
}

void LoadSettings(const SettingsWindows& windows) {
    buffer().degitFormat = {};
    const QString path = settingsFilePath();
    // Nothing is applied before all of the file has read: a broken file
    // leaves every window and option on its start value.
    try {
        buffer() = SettingsFile::decode(SettingsIo::readFile(path, SettingsFile::kMaxFileSize));
        readExtraOptions(extraSettingsPath(), buffer(), windows.extraOptions);
    } catch (const platform::RunError& e) {
        if (!isNoFile(e.number())) {
            refuseFile(path, e);
        }
        return;
    } catch (const std::bad_alloc&) {
        refuseFile(path, platform::RunError(platform::err::kOutOfMemory));
        return;
    }
    // The two numbers of a missing file stay silent from any later step too.
    guarded([&] { apply(windows); }, isNoFile);
}

} // namespace Settings
