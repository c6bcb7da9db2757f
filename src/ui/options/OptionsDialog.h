#pragma once

#include "core/settings/OptionFields.h"
#include "core/settings/Options.h"
#include "ui/common/LayoutTable.h"
#include "ui/display/Model417.h"
#include "ui/options/OptionControls.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class DisplayWindow;
class FareCell;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

/// The options dialog "オプション". Its controls hold the options of the
/// system, which the other windows read as records (the Options interface) at
/// the moment they need them. Check boxes hold 0, 1 or 2
/// (optctl::checkValue), option buttons selected or not
/// (optctl::optionValue), lists an index (-1 when nothing is selected), colour
/// buttons a colour (BackColor()), text boxes a path.
class OptionsDialog final : public QDialog, public Options {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent = nullptr);

    /// The display window that "OK" applies the display options to; without
    /// one there is nothing to apply.
    void setDisplay(DisplayWindow* display) { m_display = display; }
    /// The control panel whose backlight, preview box and company list the
    /// options reach; without one they are left alone.
    void setControlPanel(ControlPanelLink* panel) { m_panel = panel; }

    // Options: the records, read from the controls now.
    Settings::FolderInfo folderInfo() const override;
    Settings::PanelInfo panelInfo() const override;
    Settings::DegitInfo degitInfo() const override;
    Settings::ChimeiInfo chimeiInfo() const override;
    Settings::SoundInfo soundInfo() const override;
    Settings::SeiriPrevInfo seiriPrevInfo() const override;
    /// The dialog, modal, until "OK".
    void edit() override;

    /// The fare folder of this run only (the command line's --data): the
    /// records hand it out while the operator keeps the saved folder in
    /// folderBoxes(0), until they edit that box.
    void setFareFolderForRun(const QString& folder);
    /// The announcement folder of this run only, in the same way.
    void setTapeFolderForRun(const QString& folder);
    /// What "エクスプローラで開く" says when no file manager opens folder.
    static QString noFileManagerText(const QString& folder);

    /// The options the model presets at every start, before the settings
    /// file is read.
    void presetModelDefaults(const Model417::OptionDefaults& defaults);

    // Pages.
    std::array<optctl::ToggleButton*, 6> pageButtons{};
    std::array<QGroupBox*, 6> pages{};
    QPushButton* okButton = nullptr; ///< "OK"

    // Page 0: fare and announcement data.
    std::array<QLineEdit*, 2> folderBoxes{};
    std::array<QPushButton*, 2> folderChooseButtons{};
    std::array<QPushButton*, 2> folderOpenButtons{};

    // Page 1: panel and ticket numbers.
    QCheckBox* autoTicketNumbers = nullptr;
    QGroupBox* ticketNumberFrame = nullptr;
    std::array<optctl::ColorButton*, 3> ticketNumberColours{};
    QComboBox* ticketNumberMode = nullptr;
    QCheckBox* leadingZero = nullptr;
    std::array<QRadioButton*, 8> panelChoices{};
    std::array<QGroupBox*, 3> panelPictureFrames{};
    std::array<QLineEdit*, 3> panelPictureBoxes{};
    std::array<QPushButton*, 3> panelPictureButtons{};

    // Page 2: digit cells and information digits.
    std::array<optctl::ColorButton*, 3> digitColours{};
    /// The preview cell: "123" in the digitColours colours.
    FareCell* previewCell = nullptr;
    std::array<QCheckBox*, 5> infoDigitChecks{};
    std::array<QComboBox*, 5> infoDigitLists{};

    // Page 3: stop names.
    std::array<optctl::ColorButton*, 3> stripColours{};
    QComboBox* nameFontMode = nullptr;
    QCheckBox* nameBold = nullptr;
    QComboBox* tsugiwaMode = nullptr;
    QComboBox* tsugiwaFontMode = nullptr;
    QCheckBox* tsugiwaBold = nullptr;

    // Page 4: sounds. There is no soundBoxes(2) or soundButtons(2).
    std::array<QLineEdit*, 11> soundBoxes{};
    std::array<QPushButton*, 11> soundButtons{};
    std::array<optctl::ToggleButton*, 2> soundPanelButtons{};
    std::array<QGroupBox*, 2> soundPanels{};
    std::array<QRadioButton*, 4> soundChoice{};
    std::array<QRadioButton*, 2> stepPlayMode{};
    std::array<QRadioButton*, 2> announcePlayMode{};
    QComboBox* stepSoundColumn = nullptr;

    // Page 5: ticket preview.
    QCheckBox* usePreview = nullptr;
    QGroupBox* pluginFrame = nullptr;
    QLineEdit* pluginBox = nullptr;
    QPushButton* pluginChooseButton = nullptr;
    QPushButton* pluginForgetButton = nullptr;
    QListWidget* pluginProperties = nullptr;
    QPlainTextEdit* pluginNotesBox = nullptr;
    QGroupBox* dateFrame = nullptr;
    std::array<QRadioButton*, 3> dateChoice{};
    QLabel* fixedDateLabel = nullptr;
    QPushButton* dateChooseButton = nullptr;

    /// Copies the saved controls into records 1 to 6 of the settings buffer.
    void captureSettings();
    /// Copies records 1 to 6 of the settings buffer into the controls. A value
    /// a control refuses throws optctl::ControlValueError; what was set before
    /// stays set.
    void restoreSettings();
    /// Fills ticketNumberMode with the twelve ticket-number label modes.
    void fillLabelModes();
    /// The folder chosen in the folder dialog, empty when cancelled.
    QString chooseFolder();
    /// Lets the operator choose the colour of button; a cancel keeps it.
    void chooseButtonColour(optctl::ColorButton* button);
    /// Reads a ticket plug-in's description into page 5; 0 when path is empty
    /// or no plug-in could be loaded, 2 when it was taken.
    int32_t readPlugin(const QString& path);

    // Page 5 handlers.
    /// "...": choose a plug-in file; an unusable one (or a cancel) is told.
    void choosePlugin();
    /// The cross: forget the plug-in choice and its description.
    void forgetPlugin();
    /// "日付選択...": choose the fixed date shown in fixedDateLabel.
    void chooseFixedDate();
    /// Shows the plug-in and date frames while the preview is on.
    void ticketPreviewUseToggled();

    /// Any control of the dialog by its objectName ("Check3(2)").
    QWidget* control(const QString& objectName) const { return m_controls.widget(objectName); }

    /// Escape never closes the dialog: "OK" is the only way out for the
    /// operator.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateWidgets();
    void BindMembers();
    void ConnectWidgets();
    void load();
    /// Copies records 1 to 6 of from into the controls (see restoreSettings).
    void restoreFrom(const Settings::SettingsBuffer& from);
    /// Copies the controls of record into its fields of b, and back.
    void captureRecord(Settings::Record record, Settings::SettingsBuffer& b) const;
    void restoreRecord(Settings::Record record, Settings::SettingsBuffer& b);
    /// Record as the controls hold it now; in is its place in a buffer.
    template <class Info, Info Settings::SettingsBuffer::*in>
    Info readRecord(Settings::Record record) const;

    void showPage(int index);
    void showSoundPanel(int index);
    void applyCheck1Rule();
    void applyCheck3Rule(int index);
    void refreshPreview();
    void openFolder(int index);
    void chooseSound(int index);
    void applyOption3Rule();
    void choosePanel(int index);
    void onOk();

    layout::Controls m_controls;
    /// An option's control and the record field it holds.
    struct BoundOption {
        Settings::Field field;
        QWidget* control;
    };
    /// The options in the order of the layout table.
    std::vector<BoundOption> m_options;
    DisplayWindow* m_display = nullptr;
    QString m_fareFolderForRun;
    QString m_tapeFolderForRun;
    ControlPanelLink* m_panel = nullptr;
};
