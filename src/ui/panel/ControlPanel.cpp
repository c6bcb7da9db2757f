#include "ui/panel/ControlPanel.h"

#include "audio/output/SoundChannels.h"
#include "core/platform/Clock.h"
#include "core/platform/ControlArray.h"
#include "core/platform/Fonts.h"
#include "core/platform/OleColor.h"
#include "core/platform/RegularFile.h"
#include "core/platform/Twips.h"
#include "core/route/RunState.h"
#include "core/unit/BacklightChoice.h"
#include "ui/announce/Announcements.h"
#include "ui/backlight/Backlight.h"
#include "ui/common/FormZoom.h"
#include "ui/common/LayoutTable.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowPlace.h"
#include "ui/companion/Companion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/options/OptionControls.h"
#include "ui/panel/InputGuards.h"
#include "ui/settings/SettingsStore.h"
#include "ui/ticket/TicketPreview.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>

namespace {

constexpr int kWidthPx = 353;
constexpr int kHeightPx = 173;
constexpr int kLampTestMs = 3000;
/// The check value the platform stores for a grayed box.
constexpr Settings::Check kCheckGrayed = 2;
// The ticket preview lies right of the narrow window; ">>" widens it and
// "<<" gives the window its own width back.
constexpr int kWideWidthTwips = 9000;

// ---------------------------------------------------------------------------
// The layout of the window

// Colours as 0xRRGGBB.
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kYellow = 0xFFFF00;
constexpr QRgb kKeyGrey = 0xE0E0E0;
constexpr QRgb kOrange = 0xFF8000;
constexpr QRgb kTapeGrey = 0x969696;
constexpr QRgb kScrollLabel = 0xFFC080;
constexpr QRgb kNightBack = 0x000080;
constexpr QRgb kNightText = 0xFFFFC0;
constexpr QRgb kBarGrey = 0xD4D0C8;
/// Not a colour: the control keeps the platform's colours.
constexpr QRgb kPlatform = 0x1000000;

enum class Kind {
    Entry,    ///< EntryFrame; the two entry frames
    Label,    ///< caption
    Digits,   ///< DigitList, one digit of the route or the section
    Picture,  ///< plain coloured box
    Button,   ///< PanelButton; back and fore are its face and caption colours
    Group,    ///< group box
    Bar,      ///< ReversedScrollBar, range from kBarRanges
    Check,    ///< ClassicCheckBox
    Preview,  ///< the ticket preview, which sizes itself
    Combo,    ///< drop-down list
    Menu,     ///< pop-up menu
    MenuItem, ///< entry of the menu named as parent
};

/// Fonts at the sizes of a 96 dpi screen.
enum class Face {
    Window,   ///< the window's own
    Caption,  ///< "ＭＳ Ｐゴシック" 9 pt
    Title,    ///< "ＭＳ Ｐゴシック" 14.25 pt
    Readout,  ///< "ＭＳ ゴシック" 14.25 pt, the keypad's displays
    DigitBox, ///< "ＭＳ ゴシック" 12.75 pt, the digit lists
    Key,      ///< "ＭＳ Ｐゴシック" 15.75 pt bold, the digit keys
    KeyWord,  ///< "ＭＳ Ｐゴシック" 8.25 pt, "系統" and "区間"
};

enum Flags : unsigned {
    kNone = 0,
    kDisabled = 1,  ///< enabled by the run once a route is set
    kCheckable = 2, ///< a toggle button
    kChecked = 4,
    kExclusive = 8, ///< excludes the other exclusive buttons of its container
    kBox = 16,      ///< a one-pixel box around it
    kNoFill = 32,   ///< lets what lies below show through
};

/// One control of the window: the shared columns, then its looks.
struct PanelRow : layout::Row<Kind> {
    Face face;
    QRgb back, fore;
    Qt::Alignment align; ///< of a label's caption
    unsigned flags;
    const char* toolTip;
};

constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft;
constexpr Qt::Alignment kMidLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kMidRight = Qt::AlignRight | Qt::AlignVCenter;

// A container comes before what it holds; later rows lie on top of earlier
// ones, and Tab follows the rows. The entry frames lie at the same place: the
// keypad frame, created last, is in front until the operator swaps them.
// clang-format off
constexpr PanelRow kLayout[] = {
    {Kind::Entry, "Frame1", 0, "", 2, -4, 133, 175, "", Face::Window, kBlack, kWhite, {}, kNone, nullptr},
    {Kind::Entry, "Frame1", 1, "", 2, -4, 133, 175, "", Face::Window, kBlack, kWhite, {}, kNone, nullptr},

    // Route and section from the digit lists (route most significant first).
    {Kind::Label, "Label5", -1, "Frame1(0)", 15, 17, 102, 25, "系統設定", Face::Title, kBlack, kWhite, kCentre, kNone, nullptr},
    {Kind::Label, "Label6", -1, "Frame1(0)", 16, 47, 47, 16, "系　統", Face::Window, kBlack, kWhite, kCentre, kNone, nullptr},
    {Kind::Label, "Label7", -1, "Frame1(0)", 95, 47, 24, 16, "区間", Face::Window, kBlack, kWhite, kMidLeft, kNone, nullptr},
    {Kind::Digits, "List2", 0, "Frame1(0)", 6, 61, 13, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Digits, "List2", 1, "Frame1(0)", 19, 61, 13, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Digits, "List2", 2, "Frame1(0)", 32, 61, 13, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Digits, "List2", 3, "Frame1(0)", 45, 61, 13, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Digits, "List2", 4, "Frame1(0)", 58, 61, 13, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Picture, "Picture1", -1, "Frame1(0)", 71, 55, 11, 31, "", Face::Window, kBlack, kBlack, {}, kNone, nullptr},
    {Kind::Digits, "List3", 0, "Frame1(0)", 82, 61, 15, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Digits, "List3", 1, "Frame1(0)", 98, 61, 15, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Digits, "List3", 2, "Frame1(0)", 114, 61, 15, 21, "", Face::DigitBox, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Button, "Command1", 0, "Frame1(0)", 7, 97, 123, 21, "リセット", Face::Caption, kKeyGrey, kBlack, {}, kNone, nullptr},

    // Route and section from the keypad; keypadReadouts(0) to (2) are drawn over the
    // display's frame keypadReadoutFrame, the "-" as high as the digits so that it sits
    // on their line.
    {Kind::Label, "Label9", -1, "Frame1(1)", 17, 11, 103, 22, "", Face::Window, kBlack, kWhite, kLeft, kBox, nullptr},
    {Kind::Label, "Label2", 0, "Frame1(1)", 15, 12, 54, 21, "", Face::Readout, kBlack, kOrange, kMidRight, kNoFill, nullptr},
    {Kind::Label, "Label2", 1, "Frame1(1)", 75, 12, 10, 21, "-", Face::Readout, kBlack, kOrange, kMidRight, kNoFill, nullptr},
    {Kind::Label, "Label2", 2, "Frame1(1)", 86, 12, 31, 18, "", Face::Readout, kBlack, kOrange, kMidRight, kNoFill, nullptr},
    {Kind::Button, "CommandButton1", 7, "Frame1(1)", 22, 38, 30, 26, "7", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 8, "Frame1(1)", 54, 38, 30, 26, "8", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 9, "Frame1(1)", 86, 38, 30, 26, "9", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 4, "Frame1(1)", 22, 65, 30, 26, "4", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 5, "Frame1(1)", 54, 65, 30, 26, "5", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 6, "Frame1(1)", 86, 65, 30, 26, "6", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 1, "Frame1(1)", 22, 93, 30, 26, "1", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 2, "Frame1(1)", 54, 93, 30, 26, "2", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 3, "Frame1(1)", 86, 93, 30, 26, "3", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", 0, "Frame1(1)", 22, 121, 30, 27, "0", Face::Key, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", FareRun::kKeyRoute, "Frame1(1)", 54, 121, 30, 26, "系統", Face::KeyWord, kYellow, kBlack, {}, kNone, nullptr},
    {Kind::Button, "CommandButton1", FareRun::kKeySection, "Frame1(1)", 86, 121, 30, 26, "区間", Face::KeyWord, kYellow, kBlack, {}, kNone, nullptr},
    {Kind::Button, "Command1", 1, "Frame1(1)", 22, 150, 92, 21, "リセット", Face::Caption, kKeyGrey, kBlack, {}, kNone, nullptr},

    // Display clear and stepping.
    {Kind::Button, "Check1", -1, "", 142, 5, 85, 25, "表示消去", Face::Caption, kKeyGrey, kBlack, {}, kCheckable | kDisabled, nullptr},
    {Kind::Button, "Command2", 0, "", 138, 33, 43, 50, "データ戻し", Face::Caption, kYellow, kBlack, {}, kDisabled, nullptr},
    {Kind::Button, "Command2", 1, "", 182, 33, 46, 50, "データ送り", Face::Caption, kYellow, kBlack, {}, kDisabled, nullptr},

    // Announcements: usable only once a route's announcements are loaded.
    {Kind::Group, "grpH_Tape", -1, "", 139, 84, 86, 85, "音合使用不可", Face::Window, kTapeGrey, kYellow, {}, kDisabled, nullptr},
    {Kind::Button, "cmdTapeBack", -1, "grpH_Tape", 4, 16, 38, 30, "戻し", Face::Caption, kKeyGrey, kBlack, {}, kDisabled, nullptr},
    {Kind::Button, "cmdTapeNext", -1, "grpH_Tape", 44, 16, 38, 30, "送り", Face::Caption, kKeyGrey, kBlack, {}, kDisabled, nullptr},
    {Kind::Button, "cmdTapeStop", -1, "grpH_Tape", 4, 50, 38, 30, "■", Face::Caption, kKeyGrey, kBlack, {}, kDisabled, nullptr},
    {Kind::Button, "cmdTapeSet", -1, "grpH_Tape", 44, 50, 38, 30, "調整", Face::Caption, kKeyGrey, kBlack, {}, kDisabled, nullptr},

    // Backlight.
    {Kind::Group, "Frame2", -1, "", 231, 4, 113, 48, "バックライト", Face::Window, kBlack, kWhite, {}, kNone, nullptr},
    {Kind::Button, "Option4", 0, "Frame2", 5, 22, 34, 22, "OFF", Face::Window, kKeyGrey, kBlack, {}, kCheckable | kExclusive | kChecked, nullptr},
    {Kind::Button, "Option4", 1, "Frame2", 41, 22, 34, 22, "ON1", Face::Window, kKeyGrey, kRed, {}, kCheckable | kExclusive, nullptr},
    {Kind::Button, "Option4", 2, "Frame2", 76, 22, 34, 22, "ON2", Face::Window, kKeyGrey, kBlue, {}, kCheckable | kExclusive, nullptr},

    // Scroll speed and wait of the stop-name strip, late-night fare. scrollValues
    // shows its bar's value, the minimum at the start.
    {Kind::Group, "Frame6", -1, "", 230, 52, 115, 94, "", Face::Window, kBlack, kWhite, {}, kNone, nullptr},
    {Kind::Label, "Label3", 0, "Frame6", 4, 10, 64, 16, "ｽｸﾛｰﾙ速度", Face::Caption, kBlack, kWhite, kCentre, kNone, nullptr},
    {Kind::Label, "Label1", 0, "Frame6", 70, 9, 38, 16, "1", Face::Caption, kBlack, kScrollLabel, kMidRight, kBox, nullptr},
    {Kind::Bar, "HScroll1", 0, "Frame6", 8, 27, 96, 12, "", Face::Window, kBarGrey, kBlack, {}, kNone, nullptr},
    {Kind::Label, "Label3", 1, "Frame6", 4, 43, 64, 16, "ｽｸﾛｰﾙ間隔", Face::Caption, kBlack, kWhite, kCentre, kNone, nullptr},
    {Kind::Label, "Label1", 1, "Frame6", 70, 41, 38, 16, "0", Face::Caption, kBlack, kScrollLabel, kMidRight, kBox, nullptr},
    {Kind::Bar, "HScroll1", 1, "Frame6", 9, 60, 94, 12, "", Face::Window, kBarGrey, kBlack, {}, kNone, nullptr},
    {Kind::Check, "Check2", -1, "Frame6", 7, 75, 101, 18, "深夜料金", Face::Caption, kNightBack, kNightText, {}, kNone, nullptr},

    // Settings, version, the ticket preview's opener.
    {Kind::Button, "Command4", -1, "", 230, 150, 56, 20, "設定...", Face::Caption, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "Command8", -1, "", 286, 150, 58, 20, "ﾊﾞｰｼﾞｮﾝ", Face::Caption, kKeyGrey, kBlack, {}, kNone, nullptr},
    {Kind::Button, "Check4", -1, "", 329, 3, 22, 20, ">>", Face::Caption, kKeyGrey, kBlack, {}, kCheckable, "整理券プレビューを開きます"},

    // The ticket preview, right of the narrow window's edge.
    {Kind::Label, "Label4", -1, "", 358, 9, 120, 16, "整理券プレビュー", Face::Window, kBlack, kWhite, kLeft, kNone, nullptr},
    {Kind::Preview, "picSeirikenPrev", -1, "", 361, 26, 0, 0, "", Face::Window, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Combo, "Combo1", -1, "", 362, 144, 200, 20, "", Face::Window, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::Menu, "MnuHide", -1, "", 0, 0, 0, 0, "", Face::Window, kPlatform, kPlatform, {}, kNone, nullptr},
    {Kind::MenuItem, "MnuHideCopy", -1, "MnuHide", 0, 0, 0, 0, "コピー(&C)", Face::Window, kPlatform, kPlatform, {}, kNone, nullptr},
};
// clang-format on

/// The ranges of scrollBars: the strip's Speed (Speed/200 pixels a pass), and
/// the milliseconds it waits before it scrolls.
struct BarRange {
    int min, max;
};
constexpr BarRange kBarRanges[] = {{1, 2000}, {0, 3000}};

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

QFont faceFont(Face face) {
    const auto font = [](const QString& family, double points, bool bold = false) {
        QFont f(fonts::face(family));
        // Sizes are those of a 96 dpi screen, so the layout holds on any screen.
        f.setPixelSize(qRound(points * 96.0 / 72.0));
        f.setBold(bold);
        return f;
    };
    switch (face) {
    case Face::Window:
        break;
    case Face::Caption:
        return font(fonts::kPGothic, 9);
    case Face::Title:
        return font(fonts::kPGothic, 14.25);
    case Face::Readout:
        return font(fonts::kGothic, 14.25);
    case Face::DigitBox:
        return font(fonts::kGothic, 12.75);
    case Face::Key:
        return font(fonts::kPGothic, 15.75, true);
    case Face::KeyWord:
        return font(fonts::kPGothic, 8.25);
    }
    return QFont();
}

void colourWidget(QWidget* w, const QColor& back, const QColor& text) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------------------
// ControlPanel: the window, built from kLayout

ControlPanel::ControlPanel(DisplayWindow& display, Options& options, QWidget* parent)
    : QDialog(parent), announcer(options), m_display(display), m_surface(display),
      m_options(options) {
    CreateWidgets();
    BindMembers();
    ConnectWidgets();
    zoom::keepOwnSize(*previewPicture);
    connect(&zoom::notifier(), &zoom::Notifier::changed, this, [this](int z) { setZoom(z); });
    setZoom(zoom::current());
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::CreateWidgets() {
    setObjectName(QStringLiteral("frmCtl"));
    setWindowTitle(QStringLiteral("集中操作盤"));
    // A fixed tool window with a close box only; it never shows in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kWidthPx, kHeightPx);
    colourWidget(this, kBlack, kWhite);

    const auto create = [](const PanelRow& row, QWidget* parent) -> QObject* {
        const QString caption = u8(row.caption);
        switch (row.kind) {
        case Kind::Entry: {
            auto* frame = new EntryFrame(parent);
            frame->setFrameShape(QFrame::NoFrame);
            return frame;
        }
        case Kind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setAlignment(row.align);
            if ((row.flags & kBox) != 0) {
                label->setFrameShape(QFrame::Box);
            }
            return label;
        }
        case Kind::Digits:
            return new DigitList(parent, row.geometry(), faceFont(row.face));
        case Kind::Picture:
            return new QFrame(parent);
        case Kind::Button: {
            auto* button = new PanelButton(caption, parent);
            button->setFaceColor(QColor(row.back));
            button->setCaptionColor(QColor(row.fore));
            button->setCheckable((row.flags & kCheckable) != 0);
            button->setAutoExclusive((row.flags & kExclusive) != 0);
            button->setChecked((row.flags & kChecked) != 0);
            return button;
        }
        case Kind::Group:
            return new QGroupBox(caption, parent);
        case Kind::Bar: {
            // The largest value sits at the left end: further right scrolls
            // slower and pauses shorter.
            auto* bar = new ReversedScrollBar(parent);
            const BarRange& range = kBarRanges[row.index];
            bar->setRange(range.min, range.max);
            bar->setValue(range.min);
            return bar;
        }
        case Kind::Check:
            return new ClassicCheckBox(caption, parent);
        case Kind::Preview:
            return new SeirikenPreviewBox(parent);
        case Kind::Combo:
            return new QComboBox(parent);
        case Kind::Menu: {
            // A window of its own, not a child: a picture of the display, the
            // panel's parent, then never lays it out. It goes with the panel.
            auto* menu = new QMenu;
            QObject::connect(parent, &QObject::destroyed, menu, [menu] { delete menu; });
            return menu;
        }
        case Kind::MenuItem: {
            auto* menu = qobject_cast<QMenu*>(parent);
            Q_ASSERT(menu != nullptr);
            return menu->addAction(caption);
        }
        }
        return nullptr;
    };
    const auto finish = [](const PanelRow& row, QObject* control) {
        auto* w = qobject_cast<QWidget*>(control);
        if (w == nullptr) {
            return; // a menu's action
        }
        // A digit list is made at its place, in its font.
        if (row.kind != Kind::Digits) {
            if (row.kind == Kind::Preview) {
                w->move(row.geometry().topLeft()); // the preview sizes itself
            } else if (row.kind != Kind::Menu) {
                w->setGeometry(row.geometry());
            }
            if (row.face != Face::Window) {
                w->setFont(faceFont(row.face));
            }
        }
        if (row.kind != Kind::Button && row.back != kPlatform) {
            colourWidget(w, QColor(row.back), QColor(row.fore));
        }
        if ((row.flags & kNoFill) != 0) {
            w->setAutoFillBackground(false);
        }
        if ((row.flags & kDisabled) != 0) {
            w->setEnabled(false);
        }
        // Only Tab gives a control the keyboard: one clicked with the mouse
        // takes none, so that Space and the arrows go on stepping the run
        // after a click, whatever was clicked.
        if ((w->focusPolicy() & Qt::ClickFocus) != 0) {
            w->setFocusPolicy(Qt::TabFocus);
        }
        if (row.toolTip != nullptr) {
            w->setToolTip(u8(row.toolTip));
        }
    };
    layout::build(m_controls, *this, kLayout, create, finish);
}

void ControlPanel::BindMembers() {
    const layout::Controls& c = m_controls;
    c.bind(entryFrames, "Frame1");
    c.bind(listsTitle, "Label5");
    c.bind(routeCaption, "Label6");
    c.bind(sectionCaption, "Label7");
    c.bind(routeDigitLists, "List2");
    c.bind(listsSeparator, "Picture1");
    c.bind(sectionDigitLists, "List3");
    c.bind(resetButtons, "Command1");
    c.bind(keypadReadoutFrame, "Label9");
    c.bind(keypadReadouts, "Label2");
    c.bind(keypadKeys, "CommandButton1");

    c.bind(displayClearButton, "Check1");
    c.bind(stepButtons, "Command2");

    c.bind(announcementFrame, "grpH_Tape");
    c.bind(announceBackButton, "cmdTapeBack");
    c.bind(announceNextButton, "cmdTapeNext");
    c.bind(announceStopButton, "cmdTapeStop");
    c.bind(voiceAdjustButton, "cmdTapeSet");
    c.bind(backlightFrame, "Frame2");
    c.bind(backlightButtons, "Option4");
    c.bind(scrollFrame, "Frame6");
    c.bind(scrollCaptions, "Label3");
    c.bind(scrollValues, "Label1");
    c.bind(scrollBars, "HScroll1");
    c.bind(lateNightCheck, "Check2");
    c.bind(settingsButton, "Command4");
    c.bind(versionButton, "Command8");
    c.bind(previewButton, "Check4");

    c.bind(previewCaption, "Label4");
    c.bind(previewPicture, "picSeirikenPrev");
    c.bind(companyCombo, "Combo1");
    c.bind(previewMenu, "MnuHide");
    c.bind(previewCopyAction, "MnuHideCopy");
}

void ControlPanel::ConnectWidgets() {
    for (int i = 0; i < 2; ++i) {
        connect(entryFrames[i], &EntryFrame::doubleClicked, this,
                [this, i] { sendEntryFrameBack(i); });
        connect(resetButtons[i], &QPushButton::clicked, this, [this, i] { resetRoute(i); });
    }
    for (int i = 0; i < 5; ++i) {
        // Like the platform's list box, a change of the selection by mouse or
        // keyboard is the list's click.
        connect(routeDigitLists[i], &QListWidget::currentRowChanged, this,
                [this, i] { routeDigitPicked(i); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(sectionDigitLists[i], &QListWidget::currentRowChanged, this,
                [this, i] { sectionDigitPicked(i); });
    }
    for (int k = 0; k < 12; ++k) {
        connect(keypadKeys[static_cast<size_t>(k)], &QPushButton::clicked, this,
                [this, k] { pressKeypadKey(k); });
    }

    connect(displayClearButton, &QPushButton::clicked, this, [this] { displayClearToggled(); });
    for (int i = 0; i < 2; ++i) {
        connect(stepButtons[i], &QPushButton::clicked, this, [this, i] { step(i == 1); });
    }

    connect(announceBackButton, &QPushButton::clicked, this, [this] { announcePrevious(); });
    connect(announceNextButton, &QPushButton::clicked, this, [this] { announceNext(); });
    connect(announceStopButton, &QPushButton::clicked, this, [this] { stopAnnouncement(); });
    connect(voiceAdjustButton, &QPushButton::clicked, this, [this] { adjustVoice(); });
    for (int i = 0; i < 3; ++i) {
        connect(backlightButtons[i], &QPushButton::clicked, this,
                [this, i] { applyBacklight(static_cast<int16_t>(i)); });
    }
    for (int i = 0; i < 2; ++i) {
        connect(scrollBars[i], &QScrollBar::valueChanged, this,
                [this, i] { scrollSettingChanged(i); });
    }
    connect(lateNightCheck, &QCheckBox::stateChanged, this, [this] { lateNightToggled(); });
    connect(settingsButton, &QPushButton::clicked, this, [this] { openSettings(); });
    connect(versionButton, &QPushButton::clicked, this, [this] { showVersion(); });
    // Also a restored value opens or closes the preview, as a click does.
    connect(previewButton, &QPushButton::toggled, this, [this] { ticketPreviewToggled(); });

    connect(companyCombo, &QComboBox::activated, this, [this] { companyChosen(); });
    connect(previewPicture, &SeirikenPreviewBox::mousePressed, this,
            [this](Qt::MouseButton button, const QPoint& at) { previewPressed(button, at); });
    connect(previewCopyAction, &QAction::triggered, this, [this] { copyTicketPreview(); });
}

void ControlPanel::shapeKeys() {
    // Flat keys: the region (2, 2)-(28, 25) with slightly rounded corners
    // hides the raised border.
    const int z = zoom::of(this);
    for (PanelButton* key : keypadKeys) {
        QRegion region(zoom::scaled(QRect(2, 2, 26, 23), z));
        key->setMask(region);
    }
}

int ControlPanel::zoomFactor() const {
    return zoom::of(this);
}

int ControlPanel::windowWidth() const {
    const int unitWidth =
        previewButton->isChecked() ? platform::layoutPixels(kWideWidthTwips) : kWidthPx;
    return unitWidth * zoom::of(this);
}

void ControlPanel::setZoom(int factor) {
    const int before = zoom::of(this);
    if (factor == before) {
        return;
    }
    const QRect frameBefore = frameGeometry();
    zoom::applyToForm(*this, factor);
    setFixedWidth(windowWidth());
    m_previewShiftPx = m_previewShiftPx * factor / before;
    if (!keypadKeys[0]->mask().isEmpty()) {
        shapeKeys();
    }
    // A panel on the screen keeps its bottom-right corner, where it starts,
    // and stays on the screen as it grows.
    if (isVisible()) {
        const QSize grown = frameGeometry().size();
        platform::placeFrame(*this, frameBefore.bottomRight() + QPoint(1, 1) -
                                        QPoint(grown.width(), grown.height()));
    }
}

void ControlPanel::load() {
    const QString model = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    m_display.setWindowTitle(QStringLiteral("ミモザ表示盤ソフト - 型番:") + model);
    shapeKeys();
    announcer.init(announcementFrame);
}

// ---------------------------------------------------------------------------
// Sounds

void ControlPanel::playOption(int soundIndex, const char* channel, bool wait) {
    QString path = Settings::soundFile(m_options.soundInfo(), soundIndex);
    QString alias = QLatin1String(channel);
    int16_t waitFlag = wait ? -1 : 0;
    int16_t pause = 0;
    SoundChannels::play(path, alias, waitFlag, pause);
}

void ControlPanel::routeDigitPicked(int) {
    playOption(1, "S1", false);
}

void ControlPanel::sectionDigitPicked(int) {
    playOption(0, "S1", false);
}

// ---------------------------------------------------------------------------
// Route entry and route set

void ControlPanel::pressKeypadKey(int index) {
    playOption(1, "S1", false);
    FareRun::pressKey(keypad, index);
    keypadReadouts[0]->setText(keypad.route);
    keypadReadouts[2]->setText(keypad.section);
}

void ControlPanel::sendEntryFrameBack(int index) {
    BackEntryFrame = static_cast<int16_t>(index);
    entryFrames[static_cast<size_t>(index)]->lower();
    // Keys typed into the frame at the back would change what nobody sees.
    // The window itself keeps the focus it has: the step keys are its.
    if (focusWidget() != this && !isTabStop(focusWidget())) {
        focusFirstIn(frontEntryFrame());
    }
}

QString ControlPanel::routeSearchedLine(const QString& routeText, const QString& fareFolder) {
    const QDir folder(fareFolder.isEmpty() ? QStringLiteral(".") : fareFolder);
    return QStringLiteral("\r\n系統 %1 を次のフォルダで探しました：%2")
        .arg(RouteData::RouteNumberText(routeText),
             QDir::toNativeSeparators(folder.absolutePath()));
}

QString ControlPanel::previewOffText() {
    return QStringLiteral("整理券プレビューは使わない設定になっています。\r\n"
                          "「設定...」の「整理券プレビュー」のページで"
                          "「整理券プレビュー機能を使用する」にチェックを入れると表示されます。");
}

void ControlPanel::resetFromLists() {
    resetRoute(0);
}

void ControlPanel::resetFromKeypad() {
    resetRoute(1);
}

void ControlPanel::resetRoute(int entry) {
    try {
        routeSet(entry);
    } catch (const platform::RunError& e) {
        platform::MsgBox(RouteData::failureMessage(e) +
                         routeSearchedLine(run.RouteText, m_options.folderInfo().fareFolder));
    }
}

void ControlPanel::setRouteFromKeypad(const QString& route, const QString& section) {
    keypad.route = route.right(FareRun::kRouteDigits);
    keypad.section =
        section.isEmpty() ? QStringLiteral("1") : section.right(FareRun::kSectionDigits);
    keypad.target = FareRun::kTargetRoute;
    keypadReadouts[0]->setText(keypad.route);
    keypadReadouts[2]->setText(keypad.section);
    resetFromKeypad();
}

void ControlPanel::routeSet(int entry) {
    const Settings::FolderInfo folders = m_options.folderInfo();
    const QString fareFolder = RouteData::FolderWithSeparator(folders.fareFolder);
    const QString tapeFolder = RouteData::FolderWithSeparator(folders.tapeFolder);
    playOption(0, "S1", false);

    QString sectionText;
    run.RouteText.clear();
    if (entry != 0) {
        run.RouteText = keypadReadouts[0]->text();
        sectionText = keypadReadouts[2]->text();
    } else {
        for (QListWidget* list : routeDigitLists) {
            if (list->currentItem() != nullptr && list->currentItem()->isSelected()) {
                run.RouteText += list->currentItem()->text();
            }
        }
        for (QListWidget* list : sectionDigitLists) {
            if (list->currentItem() != nullptr && list->currentItem()->isSelected()) {
                sectionText += list->currentItem()->text();
            }
        }
    }
    run.SectionNo = FareRun::sectionFromText(sectionText);
    const QString route = RouteData::RouteNumberText(run.RouteText);

    announcer.loadRoute(announcementFrame, tapeFolder, route);
    const RouteData::LoadResult load = run.LoadFareFile(fareFolder, route, run.SectionNo);
    if (!load.loaded) {
        // The route set's own words, as the unit shows them.
        const platform::Finding* refusal = platform::firstError(load.findings);
        platform::MsgBox((refusal != nullptr ? refusal->message : QString()) +
                             routeSearchedLine(run.RouteText, folders.fareFolder),
                         platform::vbOKOnly);
        return;
    }

    m_surface.setStopName(QStringLiteral("系統設定"), false);
    {
        // The unit does not respond during the lamp test: what the operator
        // presses meanwhile is dropped, not run afterwards inside the start
        // row.
        DroppedInput dropped;
        m_surface.lampTest();
        QCoreApplication::processEvents();
        platform::clock().sleepMs(kLampTestMs);
        dropped.dropWaiting();
    }
    for (int i = 1; i <= m_surface.unit().fareCells; ++i) {
        m_surface.setCell(i, 0);
    }

    stepButtons[0]->setEnabled(true);
    stepButtons[1]->setEnabled(true);
    displayClearButton->setEnabled(true);
    m_routeLoaded = true;

    const Settings::SeiriPrevInfo preview = m_options.seiriPrevInfo();
    if (Settings::isSelected(preview.dateNow) || Settings::isSelected(preview.dateAtRoute)) {
        TicketDate = TicketPreview::ticketDateText(platform::clock().now().date());
    } else {
        TicketDate = preview.fixedDate;
    }
    showRow(static_cast<int16_t>(run.CurrentIndex + 1));
    emit routeWasSet();
}

// ---------------------------------------------------------------------------
// Stepping and row display

void ControlPanel::stepForward() {
    step(true);
}

void ControlPanel::stepBack() {
    step(false);
}

void ControlPanel::step(bool forward) {
    if (!FareRun::step(run.CurrentIndex, run.RecordCount, forward)) {
        return;
    }
    const Settings::SoundInfo sound = m_options.soundInfo();
    const RouteData::FareRow& row = run.FareTable[run.CurrentIndex + 1];
    const int column = sound.stepColumn + 1;
    const int16_t value = column >= 1 && column <= FareRun::kDataColumns ? row.Values[column] : 0;
    const int soundIndex = FareRun::stepSoundIndex(Settings::isSelected(sound.stepFixed), value);
    if (soundIndex >= 0) {
        playOption(soundIndex, "S2", Settings::isSelected(sound.stepSync));
    }
    showRow(static_cast<int16_t>(run.CurrentIndex + 1));
}

void ControlPanel::showRow(int16_t n) {
    if (n < 1 || n > RouteData::kFareRows) {
        return;
    }
    const FareRun::StopView view = viewOf(n);
    FareRun::showFares(view, m_surface);
    showTicketPreview(n);
    QCoreApplication::processEvents();
    FareRun::showStopName(view, m_surface);
}

FareRun::StopView ControlPanel::viewOf(int16_t n) const {
    const FareRun::ShowContext context{
        run.SectionNo, run.RouteText, lateNightCheck->checkState() == Qt::Checked,
        FareRun::infoDigits(m_options.degitInfo()), m_options.chimeiInfo().tsugiwaMode};
    return FareRun::stopView(FareRun::rowData(run.FareTable[n]), n, context);
}

void ControlPanel::showFares(int16_t n) {
    FareRun::showFares(viewOf(n), m_surface);
}

int16_t ControlPanel::currentRow() const {
    return static_cast<int16_t>(run.CurrentIndex + 1);
}

void ControlPanel::lateNightToggled() {
    // The fares of the stop the run stands at change at once; the stop name
    // goes on scrolling and nothing sounds. A cleared display stays blank.
    if (m_routeLoaded && !displayClearButton->isChecked()) {
        showFares(currentRow());
    }
}

// ---------------------------------------------------------------------------
// Ticket preview

void ControlPanel::showTicketPreview(int16_t n) {
    const Settings::SeiriPrevInfo preview = m_options.seiriPrevInfo();
    const QDateTime now = platform::clock().now();
    const TicketPreview::DateChoice choice =
        Settings::isSelected(preview.dateNow)       ? TicketPreview::DateChoice::Now
        : Settings::isSelected(preview.dateAtRoute) ? TicketPreview::DateChoice::AtRouteSet
                                                    : TicketPreview::DateChoice::Fixed;
    const QString date = TicketPreview::dateText(choice, now, TicketDate, preview.fixedDate);
    previewPicture->clearPicture();
    if (!Settings::isChecked(preview.usePreview)) {
        return;
    }
    const RouteData::FareRow& row = run.FareTable[n];
    companion().drawTicket(preview.pluginFile, previewPicture->bitmap(), row.StopName, date,
                           TicketPreview::timeText(now), FareRun::routeNumber(run.RouteText),
                           row.TicketNo, n, static_cast<int16_t>(companyCombo->currentIndex()));
    previewPicture->update();
}

void ControlPanel::ticketPreviewToggled() {
    const bool open = previewButton->isChecked();
    if (!m_restoring) {
        m_previewGrayed = false;
    }
    setFixedWidth(windowWidth());
    // The panel starts at the screen's right edge, where the wider window
    // would put the preview out of sight: it grows to the left instead, and
    // goes back when the preview closes. A restored place is left as saved.
    if (!open && m_previewShiftPx != 0) {
        move(x() + m_previewShiftPx, y());
        m_previewShiftPx = 0;
    } else if (open && !m_restoring && screen() != nullptr) {
        const QRect area = screen()->availableGeometry();
        const int overflow = frameGeometry().right() - area.right();
        const int room = frameGeometry().left() - area.left();
        m_previewShiftPx = std::clamp(overflow, 0, std::max(room, 0));
        move(x() - m_previewShiftPx, y());
    }
    if (open && !m_restoring && !Settings::isChecked(m_options.seiriPrevInfo().usePreview)) {
        platform::MsgBox(previewOffText(), platform::vbOKOnly + platform::vbInformation);
    }
    previewButton->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
    previewButton->setToolTip(open ? QStringLiteral("整理券プレビューを隠します")
                                   : QStringLiteral("整理券プレビューを開きます"));
    // The opened preview shows the stop the run stands at, not what the last
    // step drew under other options.
    if (open && m_routeLoaded) {
        showTicketPreview(currentRow());
    }
}

void ControlPanel::companyChosen() {
    if (m_routeLoaded) {
        showTicketPreview(currentRow());
    }
}

void ControlPanel::previewPressed(Qt::MouseButton button, const QPoint& globalPos) {
    if (button == Qt::RightButton) {
        previewMenu->popup(globalPos);
    }
}

void ControlPanel::copyTicketPreview() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(previewPicture->bitmap());
}

// ---------------------------------------------------------------------------
// Display clear

void ControlPanel::displayClearToggled() {
    if (displayClearButton->isChecked()) {
        m_surface.clearStopName();
        m_surface.blankAllCells();
        m_surface.setClockRunning(false);
        entryFrames[0]->setEnabled(false);
        entryFrames[1]->setEnabled(false);
        stepButtons[0]->setEnabled(false);
        stepButtons[1]->setEnabled(false);
        announcementFrame->setEnabled(false);
        scrollFrame->setEnabled(false);
        return;
    }
    entryFrames[0]->setEnabled(true);
    entryFrames[1]->setEnabled(true);
    stepButtons[0]->setEnabled(true);
    stepButtons[1]->setEnabled(true);
    scrollFrame->setEnabled(true);
    m_surface.setClockRunning(true);
    announcementFrame->setEnabled(announcer.speechAvailable() != 0);
    showRow(static_cast<int16_t>(run.CurrentIndex + 1));
}

// ---------------------------------------------------------------------------
// Announcement buttons

void ControlPanel::announceNext() {
    announcer.next();
    // The entry current after the move decides, also when the move stopped
    // at the last one.
    if (announcer.stepFlag(announcer.index()) == 1) {
        stepForward();
    }
}

void ControlPanel::announcePrevious() {
    announcer.back();
    if (announcer.stepFlag(announcer.index()) == 1) {
        stepBack();
    }
}

void ControlPanel::stopAnnouncement() {
    announcer.stop();
}

void ControlPanel::adjustVoice() {
    announcer.adjust();
}

// ---------------------------------------------------------------------------
// Backlight

void ControlPanel::applyBacklight(int16_t index) {
    DisplayWindow* display = &m_display;
    if (index < 0 || index > 2) {
        return;
    }
    const Settings::PanelInfo panel = m_options.panelInfo();
    const size_t i = static_cast<size_t>(index);
    const platform::OleColor labelColour = BacklightChoice::labelColour(panel, index);
    if (const std::optional<QString> picture = BacklightChoice::userPicture(panel, index)) {
        // A missing file keeps the panel as it is and says nothing; a file
        // that cannot be used is told, and the panel stays as well.
        const QString& path = *picture;
        if (platform::FileExists(path) != 0) {
            const Backlight::PictureLoad load = Backlight::loadPanelPicture(path);
            if (load.errorNumber != 0) {
                platform::MsgBox(Backlight::errorText(load.errorNumber),
                                 platform::vbOKOnly + platform::vbCritical, Backlight::kErrorTitle);
            } else {
                display->setPicture(
                    QPixmap::fromImage(Backlight::onPanel(load.image, display->size())));
            }
        }
    } else {
        display->setPicture(display->panelPictures[i]);
    }
    Backlight::setLabelColour(*display, labelColour);
}

// ---------------------------------------------------------------------------
// Scroll settings, settings, version

int16_t ControlPanel::backlightState() const {
    for (size_t i = 0; i < backlightButtons.size(); ++i) {
        if (backlightButtons[i]->isChecked()) {
            return static_cast<int16_t>(i);
        }
    }
    return -1;
}

void ControlPanel::scrollSettingChanged(int index) {
    scrollValues[static_cast<size_t>(index)]->setText(
        QString::number(scrollBars[static_cast<size_t>(index)]->value()));
    m_surface.setScrollPace(scrollBars[0]->value(), scrollBars[1]->value());
}

void ControlPanel::openSettings() {
    m_display.setEnabled(false);
    setEnabled(false);
    m_options.edit();
    m_display.setEnabled(true);
    setEnabled(true);
    // The name again with the options as they now are; the strip keeps its
    // "次は" mode, as it did before the dialog.
    m_surface.clearStopName();
    m_surface.setStopName(run.FareTable[std::max<int>(run.CurrentIndex + 1, 1)].StopName, true);
}

QString ControlPanel::versionText() {
    const QString crlf = QStringLiteral("\r\n");
    const QString model = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QString text = QStringLiteral("機種：") + model + crlf + QStringLiteral("バージョン：4.0.0") +
                   QStringLiteral("  ServiceRelease 1") + crlf + crlf;
    const QString credits[] = {
        QStringLiteral("運賃表示器シミュレーター（型番417）"),
        QStringLiteral("日本語フォント：IPAフォント（IPA Font License）"),
        QStringLiteral("数字フォント：DSEG（SIL Open Font License）"),
        QStringLiteral("MIDI音源：TimGM6mb（GNU GPL）"),
        QStringLiteral("放送音声：HTS Voice \"Mei\"（名古屋工業大学, CC BY 3.0）"),
    };
    for (const QString& line : credits) {
        text += line + crlf;
    }
    return text;
}

void ControlPanel::showVersion() {
    m_display.setEnabled(false);
    companion().textWindow(this, 1, versionText());
    m_display.setEnabled(true);
}

// ---------------------------------------------------------------------------
// Keyboard focus

QWidget* ControlPanel::frontEntryFrame() const {
    // The later of two siblings lies on top.
    return children().indexOf(entryFrames[0]) > children().indexOf(entryFrames[1]) ? entryFrames[0]
                                                                                   : entryFrames[1];
}

bool ControlPanel::isTabStop(const QWidget* w) const {
    if (w == nullptr || w == this || w->window() != this || w->focusProxy() != nullptr ||
        !w->isVisibleTo(this) || !w->isEnabled()) {
        return false;
    }
    // Of a group of exclusive buttons only the one that is on, as the
    // platform had it; the arrow keys move within the group. Qt keeps such a
    // group's Tab flags up to date only when one of them takes the focus, and
    // then takes the flag from the others, which leaves them with no focus at
    // all (a click gives none here), so the rule is applied here instead.
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (button != nullptr && button->isCheckable() && button->autoExclusive()) {
        if (!button->isChecked()) {
            const QWidget* group = button->parentWidget();
            for (const QAbstractButton* other : group->findChildren<QAbstractButton*>()) {
                if (other->autoExclusive() && other->isChecked() &&
                    other->parentWidget() == group) {
                    return false;
                }
            }
        }
    } else if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) {
        return false;
    }
    // Covered by the other entry frame, or beyond the edge of the window
    // while the preview is closed: there but out of sight.
    for (EntryFrame* frame : entryFrames) {
        if (frame != frontEntryFrame() && frame->isAncestorOf(w)) {
            return false;
        }
    }
    return QRect(w->mapTo(this, QPoint(0, 0)), w->size()).intersects(rect());
}

void ControlPanel::focusFirstIn(const QWidget* container) {
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (isTabStop(w) && container->isAncestorOf(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    focusNextPrevChild(true);
}

bool ControlPanel::focusNextPrevChild(bool next) {
    QWidget* from = focusWidget() != nullptr ? focusWidget() : this;
    QWidget* w = from;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (isTabStop(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w != from);
    return false;
}

void ControlPanel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (focusWidget() != this && !isTabStop(focusWidget())) {
        focusFirstIn(frontEntryFrame());
    }
}

// ---------------------------------------------------------------------------
// Closing

void ControlPanel::reject() {
    // Escape would hide a dialog; the control panel closes only on a close
    // request, through the confirmation, so Escape does nothing here.
}

void ControlPanel::closeEvent(QCloseEvent* event) {
    // After "はい" the program is ending: a request still on its way asks
    // nothing more. One question at a time, whichever window asked: while it
    // is open, its answer stands for every request to either window.
    if (m_shutDown || m_asking) {
        event->ignore();
        return;
    }
    const QScopedValueRollback asking(m_asking, true);
    const HeldCloseRequests held({this, &m_display});
    if (platform::MsgBox(QStringLiteral("ミモザを終了しますか？"),
                         platform::vbYesNo + platform::vbQuestion,
                         QStringLiteral("ミモザの終了確認")) != platform::vbYes) {
        event->ignore();
        return;
    }
    event->ignore(); // the program ends below; the window itself stays until then
    endRun();
}

void ControlPanel::endRun() {
    // Once, whoever asks first: "はい", or a quit signal that may come while
    // the question is still open.
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    if (onEndRun) {
        onEndRun();
    }
    m_surface.clearStopName();
    for (PanelButton* key : keypadKeys) {
        key->clearMask();
    }
    SoundChannels::closeAll();
    announcer.releaseSpeechObject();
    if (saveSettings) {
        saveSettings();
    }
    if (onShutdown) {
        onShutdown();
    } else {
        QCoreApplication::exit(0);
    }
}

// ---------------------------------------------------------------------------
// The control panel's record of the settings file

void ControlPanel::captureSettings() {
    Settings::CtrlDataInfo& r = Settings::buffer().ctrlDataInfo;
    // A frame number the restore refused never went behind: the frame that
    // is behind is saved, so that one run mends the file.
    const bool known = BackEntryFrame >= 0 && BackEntryFrame < static_cast<int>(entryFrames.size());
    r.backEntryFrame = known ? BackEntryFrame : frontEntryFrame() == entryFrames[0] ? 1 : 0;
    r.scrollSpeed = scrollBars[0]->value();
    r.scrollInterval = scrollBars[1]->value();
    r.lateNight = static_cast<Settings::Check>(optctl::checkValue(lateNightCheck));
    // A restored 2 (pressed, as the platform's grayed state shows) is kept
    // until the operator presses the button.
    r.previewOpen = !previewButton->isChecked() ? 0 : m_previewGrayed ? kCheckGrayed : 1;
    // Until the operator moves the window, a place fitted onto the screens
    // at the start is saved as the file had it.
    const QPoint at = platform::SavedPlace::of(*this).toSave(pos());
    r.left = at.x();
    r.top = at.y();
}

void ControlPanel::restoreSettings() {
    const Settings::CtrlDataInfo& r = Settings::buffer().ctrlDataInfo;
    platform::SavedPlace::of(*this).restore(QPoint(r.left, r.top));

    // Each value passes through a 16-bit number, then the bar takes it only
    // inside its range; setting it runs the Change handler like a drag would.
    const int32_t scroll[] = {r.scrollSpeed, r.scrollInterval};
    for (size_t i = 0; i < scrollBars.size(); ++i) {
        if (scroll[i] < INT16_MIN || scroll[i] > INT16_MAX) {
            throw Settings::SettingsError(platform::err::kOverflow, scrollBars[i]->objectName());
        }
        QScrollBar* bar = scrollBars[i];
        if (scroll[i] < bar->minimum() || scroll[i] > bar->maximum()) {
            throw optctl::ControlValueError(bar->objectName(), QString::number(scroll[i]));
        }
        bar->setValue(scroll[i]);
    }

    BackEntryFrame = r.backEntryFrame;

    // The toggle button has no grayed face: 2 shows pressed, as it does for
    // the platform's graphical check box. A change of state is a click, so
    // the preview opens or closes as for the operator.
    if (r.previewOpen < 0 || r.previewOpen > kCheckGrayed) {
        throw optctl::ControlValueError(previewButton->objectName(),
                                        QString::number(r.previewOpen));
    }
    if (previewButton->isChecked() != (r.previewOpen != 0)) {
        m_restoring = true;
        previewButton->click();
        m_restoring = false;
    }
    m_previewGrayed = r.previewOpen == kCheckGrayed;
    optctl::setCheckValue(lateNightCheck, r.lateNight);

    if (BackEntryFrame < 0 || BackEntryFrame >= static_cast<int>(entryFrames.size())) {
        throw Settings::SettingsError(platform::err::kNoSuchElement,
                                      QStringLiteral("Frame1(%1)").arg(BackEntryFrame));
    }
    sendEntryFrameBack(BackEntryFrame);
}
