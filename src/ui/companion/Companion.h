#pragma once

#include "core/platform/OleColor.h"
#include "core/plugin/TicketPlugin.h"
#include "ui/companion/DigitSettingsDialog.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QComboBox;
class QImage;
class QPlainTextEdit;
class QWidget;

/// The maker's companion library: dialogs the system opens and the ticket
/// plug-in calls. The whole system reaches it through companion(), so tests can
/// script the operator's answers.
class CompanionLibrary {
public:
    /// Date record of datePicker, field for field.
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
    using CustomColours = platform::CustomColours;

    virtual ~CompanionLibrary() = default;

    /// Modal digit-settings dialog for a cell of keta positions. Leaves the
    /// operator's zero mode, shift and zero fill in the three arguments;
    /// returns 1 when confirmed.
    virtual int32_t digitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode,
                                        int16_t& shift, int16_t& fillZero) = 0;

    /// Modal window showing text until the operator closes it.
    virtual int32_t textWindow(QWidget* owner, int32_t kind, const QString& text) = 0;

    /// Modal date picker; on confirmation (non-zero) year, month and day of
    /// date are filled.
    virtual int32_t datePicker(QWidget* owner, DateRecord& date) = 0;

    /// Modal file chooser. filter holds label and pattern pairs ("Wave
    /// (*.wav)", "*.wav", ...). Returns the path, empty when cancelled.
    virtual QString fileDialog(QWidget* owner, int32_t flags, const QStringList& filter,
                               const QString& initialPath, const QString& title) = 0;

    /// Modal folder chooser; the folder, empty when cancelled.
    virtual QString folderDialog(QWidget* owner, const QString& prompt) = 0;

    /// Modal colour chooser starting at colour (0x00BBGGRR). On confirmation
    /// (non-zero) colour holds the choice; custom keeps the operator's custom
    /// colours either way.
    virtual int32_t colourDialog(QWidget* owner, uint32_t& colour, CustomColours& custom) = 0;

    // The plug-in calls. A library without plug-in support (the defaults)
    // knows no plug-in: every call returns 0 and changes nothing.

    /// The 56-byte information record of a ticket plug-in.
    using PlgInfo = TicketPlugin::Info;

    /// Fills info from the ticket plug-in at path; 0 when the file is no
    /// usable plug-in (info is then left as it was).
    virtual int32_t pluginInfo(const QString& path, PlgInfo& info);

    /// Puts the plug-in's notes into box.
    virtual int32_t pluginNotes(const QString& path, QPlainTextEdit* box);

    /// Adds the plug-in's company-name variants to list.
    virtual int32_t pluginCompanies(const QString& path, QComboBox* list);

    /// Draws the ticket of one stop onto dc, within the size the plug-in
    /// announced. company is a list index, -1 for none.
    virtual int32_t drawTicket(const QString& path, QImage& dc, const QString& stopName,
                               const QString& dateText, const QString& timeText, int32_t route,
                               int16_t ticketNo, int16_t row, int16_t company);
};

/// The companion library in use; the Qt dialogs unless a test installed
/// another.
CompanionLibrary& companion();

/// Installs lib (not owned); nullptr restores the Qt dialogs.
void setCompanion(CompanionLibrary* lib);

/// The real library: Qt dialogs. The digit-settings dialog previews its rules
/// on a cell that makePreview gives.
class QtCompanion final : public CompanionLibrary {
public:
    explicit QtCompanion(DigitPreviewMaker makePreview = {});

    int32_t digitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                                int16_t& fillZero) override;
    int32_t textWindow(QWidget* owner, int32_t kind, const QString& text) override;
    int32_t datePicker(QWidget* owner, DateRecord& date) override;
    QString fileDialog(QWidget* owner, int32_t flags, const QStringList& filter,
                       const QString& initialPath, const QString& title) override;
    QString folderDialog(QWidget* owner, const QString& prompt) override;
    int32_t colourDialog(QWidget* owner, uint32_t& colour, CustomColours& custom) override;
    int32_t pluginInfo(const QString& path, PlgInfo& info) override;
    int32_t pluginNotes(const QString& path, QPlainTextEdit* box) override;
    int32_t pluginCompanies(const QString& path, QComboBox* list) override;
    int32_t drawTicket(const QString& path, QImage& dc, const QString& stopName,
                       const QString& dateText, const QString& timeText, int32_t route,
                       int16_t ticketNo, int16_t row, int16_t company) override;

private:
    DigitPreviewMaker m_makePreview;
};
