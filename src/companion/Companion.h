#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QWidget;

/// The maker's companion library: dialogs the system opens and the ticket
/// plug-in calls. The whole system reaches it through companion(), so tests can
/// script the operator's answers.
class CompanionLibrary {
public:
    /// Date record of Call_dlg111, field for field.
    struct DateRecord {
        int16_t year = 0;
        int16_t month = 0;
        int16_t dayOfWeek = 0;
        int16_t day = 0;
        int16_t hour = 0;
        int16_t minute = 0;
        int16_t second = 0;
        int16_t milliseconds = 0;
    };

    /// The custom-colour block the colour chooser keeps between calls.
    using CustomColours = std::array<uint32_t, 17>;

    virtual ~CompanionLibrary() = default;

    /// Modal digit-settings dialog for a cell of keta positions. Leaves the
    /// operator's zero mode, shift and zero fill in the three arguments;
    /// returns 1 when confirmed.
    virtual int32_t Call_dlg100(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                                int16_t& fillZero) = 0;

    /// Modal window showing text until the operator closes it.
    virtual int32_t Call_dlg110(QWidget* owner, int32_t kind, const QString& text) = 0;

    /// Modal date picker; on confirmation (non-zero) year, month and day of
    /// date are filled.
    virtual int32_t Call_dlg111(QWidget* owner, DateRecord& date) = 0;

    /// Modal file chooser. filter holds label and pattern pairs ("Wave
    /// (*.wav)", "*.wav", ...). Returns the path, empty when cancelled.
    virtual QString Kd3FileDlg(QWidget* owner, int32_t flags, const QStringList& filter,
                               const QString& initialPath, const QString& title) = 0;

    /// Modal folder chooser; the folder, empty when cancelled.
    virtual QString Kd3FolderDlg(QWidget* owner, const QString& prompt) = 0;

    /// Modal colour chooser starting at colour (0x00BBGGRR). On confirmation
    /// (non-zero) colour holds the choice; custom keeps the operator's custom
    /// colours either way.
    virtual int32_t Kd3ChooseColor(QWidget* owner, uint32_t& colour, CustomColours& custom) = 0;
};

/// The companion library in use; the Qt dialogs unless a test installed
/// another.
CompanionLibrary& companion();

/// Installs lib (not owned); nullptr restores the Qt dialogs.
void setCompanion(CompanionLibrary* lib);

/// The real library: Qt dialogs.
class QtCompanion final : public CompanionLibrary {
public:
    int32_t Call_dlg100(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                        int16_t& fillZero) override;
    int32_t Call_dlg110(QWidget* owner, int32_t kind, const QString& text) override;
    int32_t Call_dlg111(QWidget* owner, DateRecord& date) override;
    QString Kd3FileDlg(QWidget* owner, int32_t flags, const QStringList& filter,
                       const QString& initialPath, const QString& title) override;
    QString Kd3FolderDlg(QWidget* owner, const QString& prompt) override;
    int32_t Kd3ChooseColor(QWidget* owner, uint32_t& colour, CustomColours& custom) override;
};
