/*
 * Builds the options dialog from one table of rows and moves option values between its controls
 * and the settings records. The constructor creates the widgets from kLayout, binds them to
 * members by name, connects the handlers and then loads lists and defaults, and each step relies
 * on the one before. Rows that name a record field also land in m_options, which captureRecord()
 * and restoreRecord() walk in opposite directions, so the controls themselves hold the current
 * options. The apply... methods derive which controls are enabled or visible from the values and
 * can be called again at no cost. The folders given for one run are kept beside the controls and
 * override them only in folderInfo().
 */
#include "ui/options/OptionsDialog.h"

#include "core/platform/Clock.h"
#include "core/platform/ControlArray.h"
#include "core/platform/Fonts.h"
#include "core/platform/Twips.h"
#include "core/settings/OptionRecords.h"
#include "core/unit/UnitModel.h"
#include "ui/backlight/Backlight.h"
#include "ui/common/LayoutTable.h"
#include "ui/common/MsgBox.h"
#include "ui/companion/Companion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"
#include "ui/settings/DisplayOptions.h"
#include "ui/ticket/TicketPreview.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <map>

using optctl::checkValue;
using optctl::ColorButton;
using optctl::listIndex;
using optctl::optionValue;
using optctl::setCheckValue;
using optctl::setListIndex;
using optctl::setOptionValue;

namespace {

// Window geometry, given in twips.
constexpr int px(int twips) {
    return platform::layoutPixels(twips);
}
constexpr int kDialogW = px(9570);
constexpr int kDialogH = px(5610);
constexpr int kPageButtonW = px(1250);
constexpr int kPageButtonH = px(833);
constexpr int kPageW = px(8000);
constexpr int kPageH = px(5000);
constexpr int kOkW = px(1380);
constexpr int kOkH = px(375);
constexpr int kMarginPx = 6;
// The page frames start to the right of the column of page buttons, with one margin before that
// column and one after it.
constexpr int kPageX = kMarginPx + kPageButtonW + kMarginPx;
constexpr int kPageY = kMarginPx;
// Lines up the right edge of "OK" with the right edge of the page frames: kOkX + kOkW equals
// kPageX + kPageW.
constexpr int kOkX = kPageX + kPageW - kOkW;
constexpr int kOkY = kDialogH - kMarginPx - 1 - kOkH;

constexpr platform::OleColor kDialogBackColour = 0xC0C0C0;
constexpr platform::OleColor kGrayTextColour = 0x808080;
// The low byte is red and the next one green, so full red and full green are set here and blue is
// zero.
constexpr platform::OleColor kNoteBarColour = 0x00FFFF; // yellow
/// "ＭＳ Ｐゴシック" 9 pt at 96 dpi.
constexpr int kDialogFontPx = 12;

/// Size class of the preview cell: the smallest digits.
constexpr int kPreviewDegitSize = 0;

// Serves twice: as the number of entries in the four cell lists, and as the number of rows a
// drop-down list opens before it scrolls.
constexpr int kCellListCount = 30;
// Length of the two lists that choose a data column. Their entries count from 1 and the stored
// value is the index, so 0 stands for column 1 and 149 for column 150.
constexpr int kColumnListCount = 150;

// Bound of the loops over pageButtons and pages. It must match the number of "Option1" and
// "Frame1" rows in kLayout.
constexpr int kPageCount = 6;
constexpr int kSoundPanelStep = 1; ///< soundPanelButtons(1) / soundPanels(1), in front at start

// Decides which widget CreateWidgets() makes for a row and, through valueHeldBy(), whether that
// row must name a settings field. A new kind needs a case in the create switch, and one in
// valueHeldBy() if it holds an option.
enum class Kind {
    Frame,     ///< group box; the containers of option groups
    Label,     ///< one-line caption
    Note,      ///< wrapped caption
    NoteBar,   ///< wrapped caption over a yellow bar
    Check,     ///< check box, value 0/1/2
    Option,    ///< option button, value 0/1
    Toggle,    ///< toggle-style option button, value 0/1
    Combo,     ///< drop-down list, value = index (-1 nothing)
    Colour,    ///< colour button, value = 0x00BBGGRR
    Text,      ///< path box
    Button,    ///< push button
    Symbol,    ///< push button with a Marlett glyph
    List,      ///< read-only list box
    Comment,   ///< read-only multi-line box
    DateLabel, ///< bordered, right-aligned label
    Preview,   ///< the preview digit cell
};

// Bits that a row can combine. kChecked is applied when a button is created, the others once the
// widget has its geometry.
enum Flags : unsigned {
    kNone = 0,
    kStartHidden = 1,   ///< shown by the handlers of its page
    kStartDisabled = 2, ///< enabled by the handlers of its page
    kOpaque = 4,  ///< covers what lies under it (autoTicketNumbers on ticketNumberFrame's edge)
    kChecked = 8, ///< the page button or sound panel button in front at start
};

/// One control of the dialog: the shared columns, its flags, and for an
/// option the record field it holds. The options' values are not here: a
/// fresh dialog takes them from the records' defaults.
struct OptionRow : layout::Row<Kind> {
    // A combination of Flags, as in kStartHidden | kStartDisabled.
    unsigned flags;
    // Left out in a row without an option; the default reference holds Value::None, which is what
    // the check after the table expects there.
    Settings::Field field = {};
};

/// The value a control of kind holds as an option; None for a control that
/// holds none. Every control of the other kinds is an option.
constexpr Settings::Value valueHeldBy(Kind kind) {
    // Toggle falls to the default on purpose: which page or sound panel is in front is no option
    // and is not stored.
    switch (kind) {
    case Kind::Check:
    case Kind::Option:
    case Kind::Combo:
        return Settings::Value::Number;
    case Kind::Colour:
        return Settings::Value::Colour;
    case Kind::Text:
    case Kind::DateLabel:
        return Settings::Value::Text;
    default:
        return Settings::Value::None;
    }
}

using Settings::ChimeiInfo;
using Settings::DegitInfo;
using Settings::field;
using Settings::FolderInfo;
using Settings::PanelInfo;
using Settings::SeiriPrevInfo;
using Settings::SoundInfo;

// The six page frames, parents of each page's controls.
constexpr const char* kPage0 = "Frame1(0)";
// A parent is named by its object name, which for a member of a control array is the name with the
// index in brackets. A row naming its parent this way must come after that parent's own row.
constexpr const char* kPage1 = "Frame1(1)";
constexpr const char* kPage2 = "Frame1(2)";
constexpr const char* kPage3 = "Frame1(3)";
constexpr const char* kPage4 = "Frame1(4)";
constexpr const char* kPage5 = "Frame1(5)";

// A container comes before what it holds; later rows lie on top of earlier ones.
// clang-format off
constexpr OptionRow kLayout[] = {
    // Page buttons, page frames and "OK".
    {Kind::Toggle, "Option1", 0, "", kMarginPx, kMarginPx + 0 * kPageButtonH, kPageButtonW, kPageButtonH, "運賃データと　放送用データ", kChecked},
    {Kind::Toggle, "Option1", 1, "", kMarginPx, kMarginPx + 1 * kPageButtonH, kPageButtonW, kPageButtonH, "パネルと整理券番号表示", kNone},
    {Kind::Toggle, "Option1", 2, "", kMarginPx, kMarginPx + 2 * kPageButtonH, kPageButtonW, kPageButtonH, "デジタル部品と情報用数字", kNone},
    {Kind::Toggle, "Option1", 3, "", kMarginPx, kMarginPx + 3 * kPageButtonH, kPageButtonW, kPageButtonH, "停名の設定", kNone},
    {Kind::Toggle, "Option1", 4, "", kMarginPx, kMarginPx + 4 * kPageButtonH, kPageButtonW, kPageButtonH, "サウンド", kNone},
    {Kind::Toggle, "Option1", 5, "", kMarginPx, kMarginPx + 5 * kPageButtonH, kPageButtonW, kPageButtonH, "　　整理券　　　プレビュー", kNone},
    {Kind::Frame, "Frame1", 0, "", kPageX, kPageY, kPageW, kPageH, "運賃データと放送用データ", kNone},
    {Kind::Frame, "Frame1", 1, "", kPageX, kPageY, kPageW, kPageH, "パネルと整理券番号表示", kNone},
    {Kind::Frame, "Frame1", 2, "", kPageX, kPageY, kPageW, kPageH, "デジタル部品と情報用数字", kNone},
    {Kind::Frame, "Frame1", 3, "", kPageX, kPageY, kPageW, kPageH, "停名の設定", kNone},
    {Kind::Frame, "Frame1", 4, "", kPageX, kPageY, kPageW, kPageH, "サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）", kNone},
    {Kind::Frame, "Frame1", 5, "", kPageX, kPageY, kPageW, kPageH, "整理券プレビュー", kNone},
    {Kind::Button, "Command4", -1, "", kOkX, kOkY, kOkW, kOkH, "OK", kNone},

    // Page 0: fare and announcement data folders.
    {Kind::Label, "lblText2", 0, kPage0, 16, 32, 480, 16, "運賃データ(*.hy3)のあるフォルダー：", kNone},
    {Kind::Text, "Text2", 0, kPage0, 16, 50, 470, 21, "", kNone, field<&FolderInfo::fareFolder>()},
    {Kind::Button, "Command3", 0, kPage0, 490, 50, 28, 21, "...", kNone},
    {Kind::Button, "Command10", 0, kPage0, 16, 76, 300, 25, "上記運賃データの場所をエクスプローラで開く", kNone},
    {Kind::Label, "lblText2", 1, kPage0, 16, 128, 480, 16, "放送用データ(*****Tp.csv)のあるフォルダー：", kNone},
    {Kind::Text, "Text2", 1, kPage0, 16, 146, 470, 21, "", kNone, field<&FolderInfo::tapeFolder>()},
    {Kind::Button, "Command3", 1, kPage0, 490, 146, 28, 21, "...", kNone},
    {Kind::Button, "Command10", 1, kPage0, 16, 172, 300, 25, "上記放送用データの場所をエクスプローラで開く", kNone},

    // Page 1, left: ticket numbers.
    {Kind::Frame, "Frame3", -1, kPage1, 8, 30, 252, 196, "", kNone},
    {Kind::Check, "Check1", -1, kPage1, 14, 21, 194, 18, "整理券番号自動表示機能を使用", kOpaque, field<&PanelInfo::autoSeiriNum>()},
    {Kind::Note, "lblFrame3Note", -1, "Frame3", 8, 18, 236, 44, "※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。", kNone},
    {Kind::Label, "lblSeiriColour", -1, "Frame3", 8, 68, 236, 16, "整理券番号のバックライトカラー(文字色)", kNone},
    {Kind::Label, "lblCommand5", 0, "Frame3", 12, 90, 36, 16, "OFF：", kNone},
    {Kind::Colour, "Command5", 0, "Frame3", 48, 88, 32, 20, "", kNone, field<&PanelInfo::seiriColourOff>()},
    {Kind::Label, "lblCommand5", 1, "Frame3", 88, 90, 36, 16, "ON1：", kNone},
    {Kind::Colour, "Command5", 1, "Frame3", 124, 88, 32, 20, "", kNone, field<&PanelInfo::seiriColourOn1>()},
    {Kind::Label, "lblCommand5", 2, "Frame3", 164, 90, 36, 16, "ON2：", kNone},
    {Kind::Colour, "Command5", 2, "Frame3", 200, 88, 32, 20, "", kNone, field<&PanelInfo::seiriColourOn2>()},
    {Kind::Label, "lblCombo2", -1, "Frame3", 8, 118, 236, 16, "整理券番号表示設定", kNone},
    {Kind::Combo, "Combo2", -1, "Frame3", 8, 136, 236, 22, "", kNone, field<&PanelInfo::seiriNumMode>()},
    {Kind::Check, "Check2", -1, "Frame3", 8, 166, 236, 20, "数字が1桁の番号は頭に0を付け足す", kNone, field<&PanelInfo::leadingZero>()},

    // Page 1, right: panel pictures.
    {Kind::Frame, "framePanels", -1, kPage1, 268, 22, 257, 252, "本体パネル", kNone},
    {Kind::Option, "Option3", 0, "framePanels", 8, 20, 245, 18, "内蔵しているパネルを自動で割り当てる", kNone, field<&PanelInfo::builtInPanels>()},
    {Kind::Option, "Option3", 1, "framePanels", 8, 38, 245, 18, "個別に設定する", kNone, field<&PanelInfo::panelsPerState>()},
    {Kind::Frame, "Frame6", 0, "framePanels", 8, 58, 241, 62, "バックライトOFF時の画像：", kStartHidden | kStartDisabled},
    {Kind::Option, "Option3", 7, "Frame6(0)", 8, 20, 56, 18, "内蔵", kNone, field<&PanelInfo::offBuiltIn>()},
    {Kind::Option, "Option3", 6, "Frame6(0)", 70, 20, 120, 18, "ユーザーパネル", kNone, field<&PanelInfo::offUser>()},
    {Kind::Text, "txtSelectPanel", 0, "Frame6(0)", 8, 39, 196, 20, "", kNone, field<&PanelInfo::panelFile, 0>()},
    {Kind::Button, "Command6", 0, "Frame6(0)", 208, 39, 26, 20, "...", kNone},
    {Kind::Frame, "Frame6", 1, "framePanels", 8, 122, 241, 62, "ON1の画像：", kStartHidden | kStartDisabled},
    {Kind::Option, "Option3", 3, "Frame6(1)", 8, 20, 56, 18, "内蔵", kNone, field<&PanelInfo::on1BuiltIn>()},
    {Kind::Option, "Option3", 2, "Frame6(1)", 70, 20, 120, 18, "ユーザーパネル", kNone, field<&PanelInfo::on1User>()},
    {Kind::Text, "txtSelectPanel", 1, "Frame6(1)", 8, 39, 196, 20, "", kNone, field<&PanelInfo::panelFile, 1>()},
    {Kind::Button, "Command6", 1, "Frame6(1)", 208, 39, 26, 20, "...", kNone},
    {Kind::Frame, "Frame6", 2, "framePanels", 8, 186, 241, 62, "ON2の画像：", kStartHidden | kStartDisabled},
    {Kind::Option, "Option3", 4, "Frame6(2)", 8, 20, 56, 18, "内蔵", kNone, field<&PanelInfo::on2BuiltIn>()},
    {Kind::Option, "Option3", 5, "Frame6(2)", 70, 20, 120, 18, "ユーザーパネル", kNone, field<&PanelInfo::on2User>()},
    {Kind::Text, "txtSelectPanel", 2, "Frame6(2)", 8, 39, 196, 20, "", kNone, field<&PanelInfo::panelFile, 2>()},
    {Kind::Button, "Command6", 2, "Frame6(2)", 208, 39, 26, 20, "...", kNone},
    {Kind::NoteBar, "lblPanelNote", -1, kPage1, 8, 278, 517, 48, "※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、はみ出た部分" "（右・下）が切り取られます。逆に小さいパネルの場合は左上から表示され、余白部分はグレーになり" "ますのでご注意ください。", kNone},

    // Page 2: digit colours and the preview cell.
    {Kind::Frame, "frameDegitColour", -1, kPage2, 8, 22, 517, 96, "デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）", kNone},
    {Kind::Label, "lblCommand8", 0, "frameDegitColour", 12, 22, 112, 16, "背景色：", kNone},
    {Kind::Colour, "Command8", 0, "frameDegitColour", 126, 20, 40, 20, "", kNone, field<&DegitInfo::backColour>()},
    {Kind::Label, "lblCommand8", 1, "frameDegitColour", 12, 46, 112, 16, "未発光時の文字色：", kNone},
    {Kind::Colour, "Command8", 1, "frameDegitColour", 126, 44, 40, 20, "", kNone, field<&DegitInfo::unlitColour>()},
    {Kind::Label, "lblCommand8", 2, "frameDegitColour", 12, 70, 112, 16, "発光時の文字色：", kNone},
    {Kind::Colour, "Command8", 2, "frameDegitColour", 126, 68, 40, 20, "", kNone, field<&DegitInfo::litColour>()},
    {Kind::Label, "lblPreview", -1, "frameDegitColour", 210, 22, 80, 16, "プレビュー", kNone},
    {Kind::Preview, "H_Degit1", -1, "frameDegitColour", 210, 42, 52, 20, "", kNone},

    // Page 2: information digits.
    {Kind::Frame, "frameInfoDigits", -1, kPage2, 8, 124, 517, 132, "情報用数字の設定", kNone},
    {Kind::Check, "Check3", 0, "frameInfoDigits", 10, 22, 204, 20, "停留所の順番（区間・個数）を、", kNone, field<&DegitInfo::showPosition>()},
    {Kind::Combo, "Combo4", 0, "frameInfoDigits", 216, 21, 56, 22, "", kNone, field<&DegitInfo::positionCell>()},
    {Kind::Label, "lblCheck3Tail", 0, "frameInfoDigits", 276, 24, 112, 16, "コマ目に表示する。", kNone},
    {Kind::Check, "Check3", 4, "frameInfoDigits", 392, 22, 118, 20, "0から数える", kNone, field<&DegitInfo::countFromZero>()},
    {Kind::Check, "Check3", 1, "frameInfoDigits", 10, 48, 108, 20, "整理券番号を、", kNone, field<&DegitInfo::showTicketNo>()},
    {Kind::Combo, "Combo4", 1, "frameInfoDigits", 120, 47, 56, 22, "", kNone, field<&DegitInfo::ticketNoCell>()},
    {Kind::Label, "lblCheck3Tail", 1, "frameInfoDigits", 180, 50, 112, 16, "コマ目に表示する。", kNone},
    {Kind::Check, "Check3", 2, "frameInfoDigits", 10, 74, 96, 20, "系統番号を、", kNone, field<&DegitInfo::showRoute>()},
    {Kind::Combo, "Combo4", 2, "frameInfoDigits", 108, 73, 56, 22, "", kNone, field<&DegitInfo::routeCell>()},
    {Kind::Label, "lblCheck3Tail", 2, "frameInfoDigits", 168, 76, 112, 16, "コマ目に表示する。", kNone},
    {Kind::Check, "Check3", 3, "frameInfoDigits", 10, 100, 72, 20, "データの", kNone, field<&DegitInfo::showColumn>()},
    {Kind::Combo, "Combo4", 4, "frameInfoDigits", 84, 99, 60, 22, "", kNone, field<&DegitInfo::column>()},
    {Kind::Label, "lblCheck3Column", -1, "frameInfoDigits", 148, 102, 76, 16, "列目の値を、", kNone},
    {Kind::Combo, "Combo4", 3, "frameInfoDigits", 226, 99, 56, 22, "", kNone, field<&DegitInfo::columnCell>()},
    {Kind::Label, "lblCheck3Tail", 3, "frameInfoDigits", 286, 102, 112, 16, "コマ目に表示する。", kNone},
    {Kind::Note, "lblDegitNote", -1, kPage2, 8, 264, 517, 34, "デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。また、こ" "れら情報用数字は運賃の表示よりも優先されます。", kNone},

    // Page 3: stop names.
    {Kind::Frame, "frameChimei", -1, kPage3, 8, 22, 517, 128, "停名部分の設定", kNone},
    {Kind::Label, "lblCommand9", 0, "frameChimei", 12, 24, 150, 16, "背景色：", kNone},
    {Kind::Colour, "Command9", 0, "frameChimei", 166, 22, 40, 20, "", kNone, field<&ChimeiInfo::backColour>()},
    {Kind::Label, "lblCommand9", 1, "frameChimei", 12, 48, 150, 16, "文字色：", kNone},
    {Kind::Colour, "Command9", 1, "frameChimei", 166, 46, 40, 20, "", kNone, field<&ChimeiInfo::textColour>()},
    {Kind::Label, "lblCombo3", -1, "frameChimei", 12, 74, 150, 16, "フォントオプション：", kNone},
    {Kind::Combo, "Combo3", -1, "frameChimei", 166, 71, 280, 22, "", kNone, field<&ChimeiInfo::fontMode>()},
    {Kind::Check, "Check4", -1, "frameChimei", 12, 98, 320, 20, "太字（表示の不具合はサポート対象外）", kNone, field<&ChimeiInfo::bold>()},
    {Kind::Frame, "frameTsugiwa", -1, kPage3, 8, 158, 517, 128, "「次は」の表示設定(データの最初は「次は」は表示されません)", kNone},
    {Kind::Label, "lblCombo6", -1, "frameTsugiwa", 12, 26, 150, 16, "「次は」表示オプション：", kNone},
    {Kind::Combo, "Combo6", -1, "frameTsugiwa", 166, 23, 280, 22, "", kNone, field<&ChimeiInfo::tsugiwaMode>()},
    {Kind::Label, "lblCommand9", 2, "frameTsugiwa", 12, 50, 150, 16, "「次は」の文字色：", kNone},
    {Kind::Colour, "Command9", 2, "frameTsugiwa", 166, 48, 40, 20, "", kNone, field<&ChimeiInfo::tsugiwaColour>()},
    {Kind::Label, "lblCombo5", -1, "frameTsugiwa", 12, 76, 150, 16, "フォントオプション：", kNone},
    {Kind::Combo, "Combo5", -1, "frameTsugiwa", 166, 73, 280, 22, "", kNone, field<&ChimeiInfo::tsugiwaFontMode>()},
    {Kind::Check, "Check5", -1, "frameTsugiwa", 12, 100, 320, 20, "太字（表示の不具合はサポート対象外）", kNone, field<&ChimeiInfo::tsugiwaBold>()},

    // Page 4: route and reset sounds, the two sound panels.
    {Kind::Label, "lblSelectSound", 0, kPage4, 10, 22, 136, 16, "系統設定時のサウンド：", kNone},
    {Kind::Text, "txtSelectSound", 0, kPage4, 148, 20, 342, 20, "", kNone, field<&SoundInfo::routeSound>()},
    {Kind::Button, "cmdSelectSound", 0, kPage4, 494, 20, 28, 20, "...", kNone},
    {Kind::Label, "lblSelectSound", 1, kPage4, 10, 43, 136, 16, "リセット時のサウンド：", kNone},
    {Kind::Text, "txtSelectSound", 1, kPage4, 148, 41, 342, 20, "", kNone, field<&SoundInfo::resetSound>()},
    {Kind::Button, "cmdSelectSound", 1, kPage4, 494, 41, 28, 20, "...", kNone},
    {Kind::Toggle, "Option5", 1, kPage4, 10, 63, 176, 22, "送り・戻し時のサウンド...", kChecked},
    {Kind::Toggle, "Option5", 0, kPage4, 190, 63, 150, 22, "放送前のサウンド...", kNone},

    {Kind::Frame, "Frame2", 1, kPage4, 8, 86, 517, 219, "送り・戻し時のサウンド", kNone},
    {Kind::Frame, "frameStepPlayMode", -1, "Frame2(1)", 8, 20, 501, 56, "再生方法", kNone},
    {Kind::Option, "Option6", 0, "frameStepPlayMode", 8, 20, 485, 16, "同期再生(サウンドが完全に再生された後で運賃切り替え)", kNone, field<&SoundInfo::stepSync>()},
    {Kind::Option, "Option6", 1, "frameStepPlayMode", 8, 36, 485, 16, "非同期再生(サウンドを再生しながら運賃切り替え)", kNone, field<&SoundInfo::stepAsync>()},
    {Kind::Option, "Option2", 0, "Frame2(1)", 8, 77, 180, 20, "常に右記のサウンドを鳴らす", kNone, field<&SoundInfo::stepFixed>()},
    {Kind::Text, "txtSelectSound", 7, "Frame2(1)", 190, 77, 286, 20, "", kNone, field<&SoundInfo::stepSound>()},
    {Kind::Button, "cmdSelectSound", 7, "Frame2(1)", 480, 77, 28, 20, "...", kNone},
    {Kind::Option, "Option2", 1, "Frame2(1)", 8, 99, 500, 30, "運賃データ(*.hy3)" "の特定の列のデータから判断して、以下の指定したサウンドを鳴らす（指定した列のデータの内容が1～" "3以外の場合はサウンドは鳴りません）", kNone, field<&SoundInfo::stepByColumn>()},
    {Kind::Label, "lblCombo1", -1, "Frame2(1)", 26, 133, 74, 16, "運賃データの", kNone},
    {Kind::Combo, "Combo1", -1, "Frame2(1)", 100, 130, 60, 22, "", kNone, field<&SoundInfo::stepColumn>()},
    {Kind::Label, "lblCombo1Column", -1, "Frame2(1)", 164, 133, 28, 16, "列目", kNone},
    {Kind::Label, "lblCombo1Tail", -1, "Frame2(1)", 194, 133, 80, 16, "のデータが、", kNone},
    {Kind::Label, "lblSelectSound", 8, "Frame2(1)", 26, 156, 72, 16, "「1」の場合", kNone},
    {Kind::Text, "txtSelectSound", 8, "Frame2(1)", 100, 154, 376, 20, "", kNone, field<&SoundInfo::stepSoundByValue, 0>()},
    {Kind::Button, "cmdSelectSound", 8, "Frame2(1)", 480, 154, 28, 20, "...", kNone},
    {Kind::Label, "lblSelectSound", 9, "Frame2(1)", 26, 177, 72, 16, "「2」の場合", kNone},
    {Kind::Text, "txtSelectSound", 9, "Frame2(1)", 100, 175, 376, 20, "", kNone, field<&SoundInfo::stepSoundByValue, 1>()},
    {Kind::Button, "cmdSelectSound", 9, "Frame2(1)", 480, 175, 28, 20, "...", kNone},
    {Kind::Label, "lblSelectSound", 10, "Frame2(1)", 26, 198, 72, 16, "「3」の場合", kNone},
    {Kind::Text, "txtSelectSound", 10, "Frame2(1)", 100, 196, 376, 20, "", kNone, field<&SoundInfo::stepSoundByValue, 2>()},
    {Kind::Button, "cmdSelectSound", 10, "Frame2(1)", 480, 196, 28, 20, "...", kNone},

    {Kind::Frame, "Frame2", 0, kPage4, 8, 86, 517, 219, "放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。", kNone},
    {Kind::Frame, "frameTapePlayMode", -1, "Frame2(0)", 8, 20, 501, 56, "再生方法", kNone},
    {Kind::Option, "Option7", 0, "frameTapePlayMode", 8, 20, 485, 16, "同期再生(サウンドが完全に再生された後で放送開始)", kNone, field<&SoundInfo::tapeSync>()},
    {Kind::Option, "Option7", 1, "frameTapePlayMode", 8, 36, 485, 16, "非同期再生(サウンドを再生しながら放送開始)", kNone, field<&SoundInfo::tapeAsync>()},
    {Kind::Option, "Option2", 2, "Frame2(0)", 8, 77, 180, 20, "常に右記のサウンドを鳴らす", kNone, field<&SoundInfo::tapeFixed>()},
    {Kind::Text, "txtSelectSound", 3, "Frame2(0)", 190, 77, 286, 20, "", kNone, field<&SoundInfo::tapeSound>()},
    {Kind::Button, "cmdSelectSound", 3, "Frame2(0)", 480, 77, 28, 20, "...", kNone},
    {Kind::Option, "Option2", 3, "Frame2(0)", 8, 99, 500, 30, "放送データ(*.Tp.csv)" "内のフラグから判断して、以下の指定したサウンドを鳴らす（フラグの内容が1～3以外の場合はサウン" "ドは鳴りません）", kNone, field<&SoundInfo::tapeByFlag>()},
    {Kind::Label, "lblSelectSound", 4, "Frame2(0)", 26, 135, 72, 16, "「1」の場合", kNone},
    {Kind::Text, "txtSelectSound", 4, "Frame2(0)", 100, 133, 376, 20, "", kNone, field<&SoundInfo::tapeSoundByFlag, 0>()},
    {Kind::Button, "cmdSelectSound", 4, "Frame2(0)", 480, 133, 28, 20, "...", kNone},
    {Kind::Label, "lblSelectSound", 5, "Frame2(0)", 26, 156, 72, 16, "「2」の場合", kNone},
    {Kind::Text, "txtSelectSound", 5, "Frame2(0)", 100, 154, 376, 20, "", kNone, field<&SoundInfo::tapeSoundByFlag, 1>()},
    {Kind::Button, "cmdSelectSound", 5, "Frame2(0)", 480, 154, 28, 20, "...", kNone},
    {Kind::Label, "lblSelectSound", 6, "Frame2(0)", 26, 177, 72, 16, "「3」の場合", kNone},
    {Kind::Text, "txtSelectSound", 6, "Frame2(0)", 100, 175, 376, 20, "", kNone, field<&SoundInfo::tapeSoundByFlag, 2>()},
    {Kind::Button, "cmdSelectSound", 6, "Frame2(0)", 480, 175, 28, 20, "...", kNone},
    {Kind::Note, "lblSoundNote", -1, kPage4, 8, 306, 517, 26, "「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、あらかじめご了承" "ください。", kNone},

    // Page 5: ticket preview.
    {Kind::Check, "chkUseSeiriPrev", -1, kPage5, 10, 21, 300, 20, "整理券プレビュー機能を使用する", kNone, field<&SeiriPrevInfo::usePreview>()},
    {Kind::Frame, "Frame10", -1, kPage5, 8, 42, 517, 181, "整理券プラグイン設定", kStartHidden | kStartDisabled},
    {Kind::Label, "lblSeiriPlgDir", -1, "Frame10", 8, 20, 505, 16, "整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）：", kNone},
    {Kind::Text, "txtSeiriPlgDir", -1, "Frame10", 8, 37, 440, 20, "", kNone, field<&SeiriPrevInfo::pluginFile>()},
    {Kind::Button, "Command1", -1, "Frame10", 452, 37, 28, 20, "...", kNone},
    {Kind::Symbol, "Command11", -1, "Frame10", 484, 37, 24, 20, "r", kNone},
    {Kind::Label, "lblList1", -1, "Frame10", 8, 60, 244, 16, "上記プラグインのプロパティ：", kNone},
    {Kind::List, "List1", -1, "Frame10", 8, 77, 244, 100, "", kNone},
    {Kind::Label, "lblPlginComment", -1, "Frame10", 260, 60, 248, 16, "上記プラグインの特記事項：", kNone},
    {Kind::Comment, "txtPlginComment", -1, "Frame10", 260, 77, 248, 100, "", kNone},
    {Kind::Frame, "Frame7", -1, kPage5, 8, 224, 517, 107, "日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）", kStartHidden | kStartDisabled},
    {Kind::Option, "Option4", 0, "Frame7", 8, 20, 500, 16, "システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）", kNone, field<&SeiriPrevInfo::dateNow>()},
    {Kind::Option, "Option4", 1, "Frame7", 8, 36, 500, 16, "システムの日付を使用（系統設定した時点の日付を保持）", kNone, field<&SeiriPrevInfo::dateAtRoute>()},
    {Kind::Note, "lblDateNote", -1, "Frame7", 28, 52, 480, 28, "系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を" "行いません。", kNone},
    {Kind::Option, "Option4", 2, "Frame7", 8, 82, 130, 20, "右記の日付に固定", kNone, field<&SeiriPrevInfo::dateFixed>()},
    {Kind::DateLabel, "Label10", -1, "Frame7", 140, 81, 90, 21, "", kNone, field<&SeiriPrevInfo::fixedDate>()},
    {Kind::Button, "Command7", -1, "Frame7", 236, 80, 90, 23, "日付選択...", kNone},
};
// clang-format on

// Every control that holds an option names its field, and the field holds
// what the control holds.
static_assert([] {
    // Runs at compile time. A Check row without a field, a Label row with one, or a Colour row
    // bound to a text field stops the build, so the conversions between control and field can rely
    // on matching kinds.
    for (const OptionRow& row : kLayout) {
        if (row.field.value != valueHeldBy(row.kind)) {
            return false;
        }
    }
    return true;
}());

/// Ticket-number label modes of ticketNumberMode, in mode order.
struct SeiriModeItem {
    // The sequence of labels as the operator reads it, in UTF-8.
    const char* base;
    // Put after the base text with a space between, so the first entry begins "1,2,3... 30".
    int number;
};
// The position of a row is the value kept in PanelInfo::seiriNumMode. Moving or inserting rows
// would give settings already saved another meaning, so new modes belong at the end.
const SeiriModeItem kSeiriModes[] = {
    {"1,2,3...", 30},           {"0,1,2...", 29},           {"「なし」、1,2...", 29},
    {"「なし」、2,3...", 30},   {"「無券」、1,2...", 29},   {"「無券」、2,3...", 30},
    {"「券なし」、1,2...", 29}, {"「券なし」、2,3...", 30}, {"「券無し」、1,2...", 29},
    {"「券無し」、2,3...", 30}, {"(無地)、1,2...", 29},     {"(無地)、2,3...", 30},
};
// Added by fillLabelModes() to the first entry only, the one it also selects.
const char* const kDefaultModeSuffix = " （既定の表示）";

/// Item texts of the lists whose index is a strip property.
const char* const kCombo3Items[] = {"ゴシック体", "明朝体", "漢字はゴシック、それ以外は明朝",
                                    "漢字は明朝、それ以外はゴシック",
                                    "英数字はゴシック、それ以外は明朝"};
// As with the font lists around it, the index is what gets stored, so the order of the texts is
// part of the settings format.
const char* const kCombo6Items[] = {"「次は」表示なし", "「次は」を表示（「は」が小さい）",
                                    "「次は」を表示（同じ大きさ）"};
const char* const kCombo5Items[] = {"すべてゴシック体", "「は」だけ明朝体", "すべて明朝体",
                                    "「は」だけゴシック体"};

const char* const kFolderPrompt = "フォルダーを選択してください";
const char* const kSoundTitle = "サウンドの選択";
// Pairs of a description and its pattern, one after the other; filterOf() keeps that flat order
// for the file dialog.
const char* const kSoundFilter[] = {"Waveサウンド(*.wav)",   "*.wav", "MP3サウンド(*.mp3)", "*.mp3",
                                    "MIDIシーケンス(*.mid)", "*.mid"};

const char* const kPanelTitle = "パネル画像の選択";
/// The three picture kinds of the panel choice, and PNG, which the picture
/// loader reads as well.
const char* const kPanelFilter[] = {"ビットマップ(*.bmp)", "*.bmp", "GIF画像(*.gif)", "*.gif",
                                    "JPEG画像(*.jpg)",     "*.jpg", "PNG画像(*.png)", "*.png"};

/// What each infoDigitChecks box enables: the lists (and "0から数える") of its row.
struct Check3Rule {
    int check;
    // Object names of the controls to enable, looked up when the rule runs. A null entry means
    // that there is nothing more to enable.
    std::array<const char*, 2> enables;
};
// applyCheck3Rule() picks a row by the index of the check box, so row i must describe
// infoDigitChecks[i]. Row 3 opens two lists, Combo4(4) for the data column and Combo4(3) for the
// cell that shows it; box 4 governs nothing.
const Check3Rule kCheck3Rules[] = {
    {0, {"Combo4(0)", "Check3(4)"}}, {1, {"Combo4(1)", nullptr}}, {2, {"Combo4(2)", nullptr}},
    {3, {"Combo4(3)", "Combo4(4)"}}, {4, {nullptr, nullptr}},
};

// The literals in the tables are plain char arrays and must be UTF-8, or the Japanese captions
// would come out garbled.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Adds the numbers 1 to count, so the entry at index i reads i + 1. Code that uses a stored index
// as a cell or column number has to allow for that difference.
void fillNumbers(QComboBox* list, int count) {
    for (int n = 1; n <= count; ++n) {
        list->addItem(QString::number(n));
    }
}

template <size_t N> void fillItems(QComboBox* list, const char* const (&items)[N]) {
    for (const char* item : items) {
        list->addItem(u8(item));
    }
}

// Turns a button's state into the flag values of the records, so that the two constants are named
// in one place and not spread over the readers.
Settings::Flag flagOf(const QAbstractButton* button) {
    return optionValue(button) ? Settings::kFlagSelected : Settings::kFlagCleared;
}

int16_t checkOf(const QCheckBox* box) {
    return static_cast<int16_t>(checkValue(box));
}

// Narrowing loses nothing here: the longest list has 150 entries, and -1 for no selection also
// fits.
int16_t indexOf(const QComboBox* list) {
    return static_cast<int16_t>(listIndex(list));
}

// Any value other than 0 selects the button, not just kFlagSelected. Zero clears it even when it
// is the selected one, which can leave its group without a selection.
void setFlag(QAbstractButton* button, Settings::Flag flag) {
    setOptionValue(button, flag != 0);
}

template <size_t N> QStringList filterOf(const char* const (&parts)[N]) {
    QStringList filter;
    for (const char* part : parts) {
        filter << u8(part);
    }
    return filter;
}

/// Space between the properties list and the notes beside it.
constexpr int kPluginRowGapPx = 8;
/// Room around an item's text inside the list besides the style's margins.
constexpr int kListTextSlackPx = 4;

/// The properties list as wide as the longest line a plug-in's properties can
/// have, so that no line is cut; the notes box beside it keeps the rest of the
/// row.
void fitPluginProperties(QListWidget* list, QLabel* notesLabel, QPlainTextEdit* notes) {
    using Info = TicketPlugin::Info;
    // A made-up plug-in record whose numbers have as many digits as the list is laid out for. Its
    // lines are produced by the same function that fills the list later, so the measured texts
    // follow any change in wording.
    Info widest;
    widest.set(Info::kBarCode, 1);
    widest.set(Info::kBarCodeCount, 99);
    widest.set(Info::kBarCodeMethod, 0);
    widest.set(Info::kRouteMax, 99999);
    widest.set(Info::kStopFirst, 9999);
    widest.set(Info::kStopLast, 9999);
    int longest = 0;
    for (const QString& line : TicketPreview::propertyLines(widest)) {
        longest = std::max(longest, list->fontMetrics().horizontalAdvance(line));
    }
    const QStyle* style = list->style();
    // The text width alone is not enough: the frame on both sides, a vertical scroll bar and the
    // style's item margins also take room. The scroll bar is counted whether or not it shows, so
    // that its appearance cuts no line.
    const int margins = 2 * list->frameWidth() +
                        style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
                        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
                        kListTextSlackPx;
    // Read before anything moves, because the right edge of the row has to stay where it is while
    // the border between list and notes shifts.
    const int rowRight = notes->geometry().right();
    list->resize(longest + margins, list->height());
    // With the list at x 8 grown to 300 wide, its last pixel is 307 and the notes start at 307 + 1
    // + 8 = 316. If the row ends at pixel 507, the notes get 507 + 1 - 316 = 192 pixels. A longer
    // property line therefore takes its room from the notes box.
    const int notesX = list->geometry().right() + 1 + kPluginRowGapPx;
    notes->setGeometry(notesX, notes->y(), rowRight + 1 - notesX, notes->height());
    notesLabel->setGeometry(notesX, notesLabel->y(), notes->width(), notesLabel->height());
}

} // namespace

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("オプション"));
    // The rows of kLayout have fixed positions and there is no layout manager to move them, so the
    // dialog must not be resized.
    setFixedSize(kDialogW, kDialogH);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, platform::toQColor(kDialogBackColour));
    colours.setColor(QPalette::Button, platform::toQColor(kDialogBackColour));
    // The platform's disabled grey would vanish on this background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        colours.setColor(QPalette::Disabled, role, platform::toQColor(kGrayTextColour));
    }
    setPalette(colours);
    setAutoFillBackground(true);
    // The font must be set before CreateWidgets(), which measures text in the list's font to size
    // the properties list.
    QFont face(fonts::face(fonts::kPGothic));
    face.setPixelSize(kDialogFontPx);
    setFont(face);

    // The order is fixed. Binding looks up widgets by name and needs them created, connecting uses
    // the bound members, and load() comes last so that the values it restores already pass through
    // the connected handlers.
    CreateWidgets();
    BindMembers();
    ConnectWidgets();
    load();
}

// Walks kLayout once. The create function picks the widget class and the finish function applies
// geometry and flags, while layout::build() takes care of parents and names.
void OptionsDialog::CreateWidgets() {
    // Option buttons exclude each other within their own container only. Qt's
    // automatic exclusivity would also take in the buttons of frames nested
    // in that container, so each container's buttons get a group of their own.
    std::map<std::pair<QWidget*, Kind>, QButtonGroup*> groups;
    const auto groupOf = [this, &groups](QWidget* container, Kind kind) {
        // operator[] inserts a null pointer for a new key, and since this is a reference into the
        // map, the new group is stored by the assignment below. The groups belong to the dialog
        // and outlive the map. Option3 shows the need: its buttons 0 and 1 sit in framePanels and
        // the other six in three nested frames, which makes four separate choices.
        QButtonGroup*& group = groups[{container, kind}];
        if (group == nullptr) {
            group = new QButtonGroup(this);
        }
        return group;
    };
    const auto create = [&groupOf](const OptionRow& row, QWidget* parent) -> QObject* {
        const QString caption = u8(row.caption);
        switch (row.kind) {
        case Kind::Frame: {
            auto* frame = new QGroupBox(caption, parent);
            frame->setAutoFillBackground(true); // frames on top of each other hide the lower
            return frame;
        }
        case Kind::Label:
            return new QLabel(caption, parent);
        case Kind::Note:
        case Kind::NoteBar: {
            auto* note = new QLabel(caption, parent);
            note->setWordWrap(true);
            note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (row.kind == Kind::NoteBar) {
                QPalette bar = note->palette();
                bar.setColor(QPalette::Window, platform::toQColor(kNoteBarColour));
                note->setPalette(bar);
                note->setAutoFillBackground(true);
            }
            return note;
        }
        case Kind::Check:
            return new optctl::OptionCheckBox(caption, parent);
        case Kind::Option:
        case Kind::Toggle: {
            QAbstractButton* button =
                row.kind == Kind::Option
                    ? static_cast<QAbstractButton*>(new optctl::OptionButton(caption, parent))
                    : new optctl::ToggleButton(caption, parent);
            // The button joins its group before it is checked, so the group knows which of its
            // buttons is the selected one from the start.
            groupOf(parent, row.kind)->addButton(button);
            // No handler is connected yet, so this only presses the button; load() brings the
            // matching page and sound panel to the front itself.
            button->setChecked((row.flags & kChecked) != 0);
            return button;
        }
        case Kind::Combo: {
            auto* list = new QComboBox(parent);
            list->setMaxVisibleItems(kCellListCount);
            return list;
        }
        case Kind::Colour:
            return new ColorButton(parent);
        case Kind::Text:
            return new QLineEdit(parent);
        case Kind::Button:
            return new QPushButton(caption, parent);
        case Kind::Symbol:
            return new optctl::MarlettButton(caption, parent);
        case Kind::List:
            return new QListWidget(parent);
        case Kind::Comment: {
            auto* box = new QPlainTextEdit(parent);
            box->setReadOnly(true);
            // A read-only text box keeps its white base colour, so the dialog's grey is set by
            // hand to show that nothing can be typed here.
            QPalette grey = box->palette();
            grey.setColor(QPalette::Base, platform::toQColor(kDialogBackColour));
            box->setPalette(grey);
            return box;
        }
        case Kind::DateLabel: {
            auto* label = new QLabel(parent);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return label;
        }
        case Kind::Preview:
            return new FareCell(parent);
        }
        return nullptr;
    };
    const auto finish = [](const OptionRow& row, QObject* control) {
        // The cast holds because whatever create returns for a row is a widget.
        auto* w = static_cast<QWidget*>(control);
        if (row.kind == Kind::Preview) {
            w->move(row.x, row.y); // the cell sizes itself
        } else {
            w->setGeometry(row.geometry());
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // Enter in a text box must not press a button: no button is the
            // dialog's default.
            button->setAutoDefault(false);
        }
        // The check box on the upper edge of ticketNumberFrame needs its own background, or the
        // frame's border line would run through the caption.
        if ((row.flags & kOpaque) != 0) {
            w->setAutoFillBackground(true);
        }
        if ((row.flags & kStartDisabled) != 0) {
            // Disabling a frame also disables what it holds, so the rows inside need no flag of
            // their own.
            w->setEnabled(false);
        }
        if ((row.flags & kStartHidden) != 0) {
            // An explicit hide is remembered: showing the page later does not bring the control up
            // until a handler shows it.
            w->setVisible(false);
        }
    };
    layout::build(m_controls, *this, kLayout, create, finish);
    // Can run only after the build, since it starts from the geometry that the rows gave to the
    // list and the notes box.
    fitPluginProperties(
        qobject_cast<QListWidget*>(m_controls.widget(QStringLiteral("List1"))),
        qobject_cast<QLabel*>(m_controls.widget(QStringLiteral("lblPlginComment"))),
        qobject_cast<QPlainTextEdit*>(m_controls.widget(QStringLiteral("txtPlginComment"))));
}

// Ties the members to the widgets by the names used in kLayout. Members that are arrays take the
// control with index i at position i, so the code elsewhere can use an index from the table
// directly.
void OptionsDialog::BindMembers() {
    const layout::Controls& c = m_controls;
    c.bind(pageButtons, "Option1");
    c.bind(pages, "Frame1");
    c.bind(okButton, "Command4");

    c.bind(folderBoxes, "Text2");
    c.bind(folderChooseButtons, "Command3");
    c.bind(folderOpenButtons, "Command10");

    c.bind(autoTicketNumbers, "Check1");
    c.bind(ticketNumberFrame, "Frame3");
    c.bind(ticketNumberColours, "Command5");
    c.bind(ticketNumberMode, "Combo2");
    c.bind(leadingZero, "Check2");
    c.bind(panelChoices, "Option3");
    c.bind(panelPictureFrames, "Frame6");
    c.bind(panelPictureBoxes, "txtSelectPanel");
    c.bind(panelPictureButtons, "Command6");

    c.bind(digitColours, "Command8");
    c.bind(previewCell, "H_Degit1");
    c.bind(infoDigitChecks, "Check3");
    c.bind(infoDigitLists, "Combo4");

    c.bind(stripColours, "Command9");
    c.bind(nameFontMode, "Combo3");
    c.bind(nameBold, "Check4");
    c.bind(tsugiwaMode, "Combo6");
    c.bind(tsugiwaFontMode, "Combo5");
    c.bind(tsugiwaBold, "Check5");

    // These two arrays have no control with index 2, so that slot must be tolerated here and
    // tested for null before use. The indices are kept, not closed up, because button i fills box
    // i.
    c.bind(soundBoxes, "txtSelectSound", layout::Gaps::Allowed);
    c.bind(soundButtons, "cmdSelectSound", layout::Gaps::Allowed);
    c.bind(soundPanelButtons, "Option5");
    c.bind(soundPanels, "Frame2");
    c.bind(soundChoice, "Option2");
    c.bind(stepPlayMode, "Option6");
    c.bind(announcePlayMode, "Option7");
    c.bind(stepSoundColumn, "Combo1");

    c.bind(usePreview, "chkUseSeiriPrev");
    c.bind(pluginFrame, "Frame10");
    c.bind(pluginBox, "txtSeiriPlgDir");
    c.bind(pluginChooseButton, "Command1");
    c.bind(pluginForgetButton, "Command11");
    c.bind(pluginProperties, "List1");
    c.bind(pluginNotesBox, "txtPlginComment");
    c.bind(dateFrame, "Frame7");
    c.bind(dateChoice, "Option4");
    c.bind(fixedDateLabel, "Label10");
    c.bind(dateChooseButton, "Command7");

    // Keeps the order of the table. Restoring follows it too, so when a handler reacts to one
    // value, the controls of earlier rows in that record already have theirs.
    for (const OptionRow& row : kLayout) {
        if (row.field.bound()) {
            m_options.push_back({row.field, c.widget(row.objectName())});
        }
    }
}

// Connects signals to the rules and choosers. It runs before load(), and restored values go
// through the same signals as the operator's clicks, so restoring a value needs no second copy of
// the enabling rules.
void OptionsDialog::ConnectWidgets() {
    for (int i = 0; i < kPageCount; ++i) {
        // A change of page makes two buttons emit toggled, the one released and the one pressed.
        // Only the pressed one may act, or the old page would be shown again.
        connect(pageButtons[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on) {
                showPage(i);
            }
        });
    }
    // The sound panels switch in the same way as the pages: only the button going down shows its
    // panel.
    for (int i = 0; i < static_cast<int>(soundPanelButtons.size()); ++i) {
        connect(soundPanelButtons[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on) {
                showSoundPanel(i);
            }
        });
    }
    // The enabling rules follow every change of value, the operator's and
    // restoreSettings's alike.
    connect(autoTicketNumbers, &QCheckBox::stateChanged, this, [this] { applyCheck1Rule(); });
    // The index is captured by value, because the loop variable is gone by the time the signal
    // arrives.
    for (int i = 0; i < static_cast<int>(infoDigitChecks.size()); ++i) {
        connect(infoDigitChecks[i], &QCheckBox::stateChanged, this,
                [this, i] { applyCheck3Rule(i); });
    }
    // A folder the operator sets ends the folder given for the run.
    connect(folderBoxes[0], &QLineEdit::textChanged, this, [this] { m_fareFolderForRun.clear(); });
    // textChanged comes only when the text really differs. Setting the same folder again therefore
    // leaves the folder for the run in force, while a restored folder that differs ends it just as
    // typing does.
    connect(folderBoxes[1], &QLineEdit::textChanged, this, [this] { m_tapeFolderForRun.clear(); });
    for (int i = 0; i < static_cast<int>(folderChooseButtons.size()); ++i) {
        connect(folderChooseButtons[i], &QPushButton::clicked, this, [this, i] {
            const QString folder = chooseFolder();
            // An empty answer means that no folder was chosen, and the box keeps its text.
            if (!folder.isEmpty()) {
                folderBoxes[i]->setText(folder);
            }
        });
        connect(folderOpenButtons[i], &QPushButton::clicked, this, [this, i] { openFolder(i); });
    }
    for (ColorButton* button : ticketNumberColours) {
        connect(button, &QPushButton::clicked, this,
                [this, button] { chooseButtonColour(button); });
    }
    // These buttons differ from the other colour buttons in that the sample cell on the same page
    // shows their colours, so it is refreshed after the dialog.
    for (ColorButton* button : digitColours) {
        connect(button, &QPushButton::clicked, this, [this, button] {
            chooseButtonColour(button);
            refreshPreview(); // also after a cancel
        });
    }
    for (ColorButton* button : stripColours) {
        connect(button, &QPushButton::clicked, this,
                [this, button] { chooseButtonColour(button); });
    }
    // One choice can emit toggled twice, for the button released and the one pressed. The rule
    // looks only at the resulting state, so running it again does no harm; it is also connected to
    // the six buttons inside the frames, which do not influence it.
    for (QRadioButton* option : panelChoices) {
        connect(option, &QAbstractButton::toggled, this, [this] { applyOption3Rule(); });
    }
    for (int i = 0; i < static_cast<int>(panelPictureButtons.size()); ++i) {
        connect(panelPictureButtons[i], &QPushButton::clicked, this, [this, i] { choosePanel(i); });
    }
    for (int i = 0; i < static_cast<int>(soundButtons.size()); ++i) {
        // Passes over the gap at index 2.
        if (soundButtons[i] != nullptr) {
            connect(soundButtons[i], &QPushButton::clicked, this, [this, i] { chooseSound(i); });
        }
    }
    // Page 5. The frames follow every change of the check box, a restored
    // value's too.
    connect(usePreview, &QCheckBox::stateChanged, this, [this] { ticketPreviewUseToggled(); });
    connect(pluginChooseButton, &QPushButton::clicked, this, [this] { choosePlugin(); });
    connect(pluginForgetButton, &QPushButton::clicked, this, [this] { forgetPlugin(); });
    connect(dateChooseButton, &QPushButton::clicked, this, [this] { chooseFixedDate(); });
    connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
}

// Fills the lists, puts in the default values and brings the first page up. The lists have to be
// filled first: setListIndex() throws for an index beyond the list, so restoring into an empty
// list would fail.
void OptionsDialog::load() {
    previewCell->setDegitSize(kPreviewDegitSize);
    // Lists 0 to 3 choose a display cell and get 30 entries. List 4 chooses a data column and gets
    // 150 below.
    for (int i = 0; i <= 3; ++i) {
        fillNumbers(infoDigitLists[i], kCellListCount);
    }
    fillNumbers(stepSoundColumn, kColumnListCount);
    fillNumbers(infoDigitLists[4], kColumnListCount);
    fillLabelModes();
    fillItems(nameFontMode, kCombo3Items);
    fillItems(tsugiwaMode, kCombo6Items);
    fillItems(tsugiwaFontMode, kCombo5Items);
    // The options' defaults are the records' own; the fixed date starts on
    // the day the dialog is made.
    restoreFrom(Settings::SettingsBuffer{});
    // Comes after restoreFrom(), which would otherwise overwrite the date with the record's
    // default text. The format is the one chooseFixedDate() writes.
    fixedDateLabel->setText(platform::clock().now().date().toString(QStringLiteral("yyyy/MM/dd")));

    // Three digits to show the colours on; the number has no other use here.
    previewCell->setValue(QStringLiteral("123"));
    refreshPreview();
    // The rules are called by hand because a control emits nothing when its default equals the
    // state it was created with. The frames of the ticket preview page need no call: they start
    // hidden and disabled, which matches an unchecked box, and a checked default does emit the
    // signal.
    applyCheck1Rule();
    for (int i = 0; i < static_cast<int>(infoDigitChecks.size()); ++i) {
        applyCheck3Rule(i);
    }
    applyOption3Rule();
    // Needed although the first page button is already pressed: it was pressed before the handlers
    // were connected.
    showPage(0);
    showSoundPanel(kSoundPanelStep);
}

// Each entry reads as base text, space, number, and the first one carries the default suffix as
// well. The list index is the mode that gets stored.
void OptionsDialog::fillLabelModes() {
    bool first = true;
    for (const SeiriModeItem& mode : kSeiriModes) {
        QString text = u8(mode.base) + QLatin1Char(' ') + QString::number(mode.number);
        if (first) {
            text += u8(kDefaultModeSuffix);
            first = false;
        }
        ticketNumberMode->addItem(text);
    }
    ticketNumberMode->setCurrentIndex(0);
}

// index must be 0 to kPageCount - 1. The controls of hidden pages keep their values and are still
// read by captureRecord().
void OptionsDialog::showPage(int index) {
    // Only the page in front is shown, so that the keyboard never reaches the
    // controls of a covered page.
    for (int i = 0; i < kPageCount; ++i) {
        pages[i]->setVisible(i == index);
    }
    pages[index]->raise();
}

// Both panels lie at the same place on the sound page, so exactly one is made visible.
void OptionsDialog::showSoundPanel(int index) {
    for (int i = 0; i < static_cast<int>(soundPanels.size()); ++i) {
        soundPanels[i]->setVisible(i == index);
    }
    soundPanels[index]->raise();
}

// The check box is a child of the page and not of the frame, so it stays usable when the frame is
// disabled and can switch it on again.
void OptionsDialog::applyCheck1Rule() {
    // Any value but unchecked shows the ticket numbers, so their settings are
    // open exactly then.
    ticketNumberFrame->setEnabled(checkValue(autoTicketNumbers) != 0);
}

// A grayed box counts as on. Disabling a list leaves its index as it is, so the choice is still
// there when the box is checked again, and it is stored in the meantime. index has to be a valid
// row of kCheck3Rules.
void OptionsDialog::applyCheck3Rule(int index) {
    const bool on = checkValue(infoDigitChecks[index]) != 0;
    for (const char* name : kCheck3Rules[index].enables) {
        if (name != nullptr) {
            m_controls.widget(u8(name))->setEnabled(on);
        }
    }
}

// Hands the cell the colours of the three buttons in the order background, unlit digits, lit
// digits, the order of their rows in kLayout.
void OptionsDialog::refreshPreview() {
    previewCell->setColours(digitColours[0]->BackColor(), digitColours[1]->BackColor(),
                            digitColours[2]->BackColor());
}

QString OptionsDialog::chooseFolder() {
    return companion().folderDialog(this, u8(kFolderPrompt));
}

void OptionsDialog::chooseButtonColour(ColorButton* button) {
    // The dialog works on a copy, and the button takes the colour only after a non-zero result, so
    // a cancelled choice changes nothing. The custom colours come from the shared settings buffer,
    // so all the colour buttons offer the same set.
    uint32_t colour = button->BackColor();
    if (companion().colourDialog(this, colour, Settings::buffer().customColors) != 0) {
        button->setBackColor(colour);
    }
}

QString OptionsDialog::noFileManagerText(const QString& folder) {
    return QStringLiteral("フォルダを開くファイルマネージャが見つかりません"
                          "（xdg-open がないか、開けませんでした）。\r\nフォルダ：") +
           QDir::toNativeSeparators(folder);
}

void OptionsDialog::openFolder(int index) {
    // Only an existing folder is handed on, and as a local folder URL, so
    // whatever the box holds can never be started as a program.
    // Where no file manager takes it (xdg-open missing or refusing), the
    // folder is named so that the operator can open it another way.
    const QFileInfo folder(folderBoxes[index]->text());
    // The order of the tests matters: openUrl() does the opening and runs only when the box is not
    // empty and names an existing folder. For other text nothing happens and no message appears;
    // the message is kept for a folder that could not be opened.
    if (!folderBoxes[index]->text().isEmpty() && folder.isDir() &&
        !QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()))) {
        platform::MsgBox(noFileManagerText(folder.absoluteFilePath()),
                         platform::vbOKOnly + platform::vbExclamation);
    }
}

// index is the array index shared by a choose button and its text box, so it can be 0, 1 or 3 to
// 10. An empty path leaves the box as it was.
void OptionsDialog::chooseSound(int index) {
    const QString path =
        companion().fileDialog(this, 0, filterOf(kSoundFilter), QString(), u8(kSoundTitle));
    if (!path.isEmpty()) {
        soundBoxes[index]->setText(path);
    }
}

// The test looks at the automatic choice and not at the button for separate pictures. When a
// settings file leaves both cleared, the frames are therefore shown as well.
void OptionsDialog::applyOption3Rule() {
    // The per-state pictures are offered only while "個別に設定する" is chosen.
    const bool perState = !panelChoices[0]->isChecked();
    for (QGroupBox* frame : panelPictureFrames) {
        frame->setEnabled(perState);
    }
    for (QGroupBox* frame : panelPictureFrames) {
        frame->setVisible(perState);
    }
}

void OptionsDialog::choosePanel(int index) {
    // The display keeps its panel until the next backlight change or "OK".
    const QString path =
        companion().fileDialog(this, 0, filterOf(kPanelFilter), QString(), u8(kPanelTitle));
    if (!path.isEmpty()) {
        // Only the text changes here; the choice between built-in and user picture is a separate
        // option of the same frame.
        panelPictureBoxes[index]->setText(path);
    }
}

// Options take effect in the display window here, provided one is attached; without it the dialog
// just closes. It closes through done() because reject() does nothing in this class.
void OptionsDialog::onOk() {
    if (m_display != nullptr) {
        applyDisplayOptions(*m_display, panelInfo(), degitInfo(), chimeiInfo(), m_panel);
    }
    done(QDialog::Accepted);
}

// Reads a plug-in's data into the properties list, the notes box and, when a panel is attached,
// its preview box and company list. Returns 0 when the path is empty or the information cannot be
// read, and in that case leaves all of these as they were. Callers need only test for non-zero.
int32_t OptionsDialog::readPlugin(const QString& path) {
    // The result the callers test for a plug-in taken.
    constexpr int32_t kPluginTaken = 2;
    if (path.isEmpty()) {
        return 0;
    }
    CompanionLibrary::PlgInfo info;
    if (companion().pluginInfo(path, info) == 0) {
        return 0;
    }
    companion().pluginNotes(path, pluginNotesBox);
    // The list is emptied first, so a second plug-in does not add its lines to those of the first.
    pluginProperties->clear();
    pluginProperties->addItems(TicketPreview::propertyLines(info));
    if (m_panel != nullptr) {
        m_panel->previewBox()->setPictureSize(info.at(CompanionLibrary::PlgInfo::kWidth),
                                              info.at(CompanionLibrary::PlgInfo::kHeight));
    }
    // Names are fetched only when the plug-in reports at least one company. The company list is
    // not cleared here, so a caller that replaces a plug-in has to do that beforehand.
    if (info.at(CompanionLibrary::PlgInfo::kCompanies) >= 1 && m_panel != nullptr) {
        companion().pluginCompanies(path, m_panel->companyList());
    }
    return kPluginTaken;
}

void OptionsDialog::choosePlugin() {
    static const QStringList kFilter{QStringLiteral("整理券プラグイン(*.4SP)"),
                                     QStringLiteral("*.4SP")};
    const QString path =
        companion().fileDialog(this, 0, kFilter, QString(), QStringLiteral("プラグインの選択"));
    if (m_panel != nullptr) {
        // Must come before readPlugin(), which fills this list from the new plug-in.
        m_panel->companyList()->clear();
    }
    // The path enters the box only after the plug-in has been read, so a refused file never
    // becomes the stored option.
    if (readPlugin(path) != 0) {
        pluginBox->setText(path);
        return;
    }
    platform::MsgBox(QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"),
                     platform::vbOKOnly + platform::vbCritical,
                     QStringLiteral("プラグインロードエラー"));
}

// Empties the path together with what was shown for it. The empty text is then stored as the
// option, and readPlugin() takes it as no plug-in.
void OptionsDialog::forgetPlugin() {
    pluginBox->setText(QString());
    pluginProperties->clear();
    pluginNotesBox->setPlainText(QString());
}

void OptionsDialog::chooseFixedDate() {
    CompanionLibrary::DateRecord date;
    // Zero means that no date was picked, and the label keeps the old one.
    if (companion().datePicker(this, date) == 0) {
        return;
    }
    // Month and day are padded to two digits, so year 2024, month 3 and day 7 give "2024/03/07".
    // The label's text is the stored value, so the form has to stay the same as the one load()
    // writes.
    fixedDateLabel->setText(QStringLiteral("%1/%2/%3")
                                .arg(date.year)
                                .arg(date.month, 2, 10, QLatin1Char('0'))
                                .arg(date.day, 2, 10, QLatin1Char('0')));
}

// Only a full check counts here, unlike the ticket number and information digit boxes, where
// grayed counts as on. The frames are hidden as well as disabled, so the page shows just the check
// box while the preview is off.
void OptionsDialog::ticketPreviewUseToggled() {
    const bool on = usePreview->checkState() == Qt::Checked;
    pluginFrame->setEnabled(on);
    pluginFrame->setVisible(on);
    dateFrame->setEnabled(on);
    dateFrame->setVisible(on);
}

// QDialog calls this for Escape. Doing nothing keeps the dialog open, so the operator can leave it
// only through "OK".
void OptionsDialog::reject() {}

void OptionsDialog::closeEvent(QCloseEvent* event) {
    // The window manager's close (its close box, Alt+F4) is refused like
    // Escape; the application's own close at exit goes through.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // Calls QWidget's handler and skips QDialog's. The latter goes through reject() and ignores
    // the event if the dialog is still visible, so with the empty reject() above the application
    // could not close it at exit.
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------
// The records: each option row of the layout table binds its control to its
// field, both ways.

namespace {

using namespace Settings;

/// The number an option control holds: a check value, an option button's
/// flag or a list index.
int16_t numberOf(const QWidget* control) {
    // A QCheckBox is also a QAbstractButton, so it must be tested before the fallback. Read as a
    // plain button, its grayed value 2 would be lost.
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        return checkOf(box);
    }
    if (const auto* list = qobject_cast<const QComboBox*>(control)) {
        return indexOf(list);
    }
    return flagOf(qobject_cast<const QAbstractButton*>(control));
}

/// Puts number into an option control. A value the control refuses throws
/// optctl::ControlValueError.
void setNumber(QWidget* control, int16_t number) {
    // Tests in the same order as numberOf() and for the same reason: a check box treated as a
    // plain button could not be set to grayed.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        setCheckValue(box, number);
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        setListIndex(list, number);
    } else {
        // What is left is an option button. It refuses no number, since any value but 0 selects
        // it.
        setFlag(qobject_cast<QAbstractButton*>(control), number);
    }
}

/// The text of a path box or of a label.
QString textOf(const QWidget* control) {
    // The fixed date is the one text option shown in a label; the others sit in line edits.
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
        return box->text();
    }
    return qobject_cast<const QLabel*>(control)->text();
}

void setText(QWidget* control, const QString& text) {
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->setText(text);
    } else {
        qobject_cast<QLabel*>(control)->setText(text);
    }
}

// Copies one control into one field. FieldRef holds a pointer to the field inside a buffer, and
// the type of that pointer picks the conversion. The compile-time check of kLayout keeps this type
// in step with the kind of control.
void controlToField(const QWidget* control, const FieldRef& at) {
    // get_if() gives the address of the pointer held in the variant, hence the two dereferences:
    // one for the variant's pointer, one for the field.
    if (int16_t* const* number = std::get_if<int16_t*>(&at)) {
        **number = numberOf(control);
    } else if (Colour* const* colour = std::get_if<Colour*>(&at)) {
        **colour = qobject_cast<const ColorButton*>(control)->BackColor();
    } else {
        *std::get<QString*>(at) = textOf(control);
    }
}

// The reverse of controlToField(). Setting a control emits its signals, so the rules connected in
// ConnectWidgets() run while a record is being restored.
void fieldToControl(const FieldRef& at, QWidget* control) {
    if (int16_t* const* number = std::get_if<int16_t*>(&at)) {
        setNumber(control, **number);
    } else if (Colour* const* colour = std::get_if<Colour*>(&at)) {
        qobject_cast<ColorButton*>(control)->setBackColor(**colour);
    } else {
        // The last alternative is the text pointer; std::get would throw if a further type were
        // added to FieldRef without a branch here.
        setText(control, *std::get<QString*>(at));
    }
}

} // namespace

// Writes only the fields of the given record that have a control; the rest of b keeps what it had.
void OptionsDialog::captureRecord(Record record, SettingsBuffer& b) const {
    for (const BoundOption& option : m_options) {
        if (option.field.record == record) {
            controlToField(option.control, option.field.at(b));
        }
    }
}

// Sets the controls in table order. A number that a control refuses throws ControlValueError from
// here, and the controls set before it keep their new values.
void OptionsDialog::restoreRecord(Record record, SettingsBuffer& b) {
    for (const BoundOption& option : m_options) {
        if (option.field.record == record) {
            fieldToControl(option.field.at(b), option.control);
        }
    }
}

template <class Info, Info SettingsBuffer::*in>
Info OptionsDialog::readRecord(Record record) const {
    // Starts from a default buffer, so a field of the record that no control holds comes back with
    // its default and the shared settings buffer is not touched.
    SettingsBuffer b;
    captureRecord(record, b);
    return b.*in;
}

// Reads the boxes and then lets a folder given for the run take the place of the operator's. Each
// folder is replaced on its own, so giving only one of them leaves the other as set in the dialog.
FolderInfo OptionsDialog::folderInfo() const {
    FolderInfo folders = readRecord<FolderInfo, &SettingsBuffer::folderInfo>(Record::Folders);
    if (!m_fareFolderForRun.isEmpty()) {
        folders.fareFolder = m_fareFolderForRun;
    }
    if (!m_tapeFolderForRun.isEmpty()) {
        folders.tapeFolder = m_tapeFolderForRun;
    }
    return folders;
}

// An empty folder withdraws the override. The text box is not changed, so the operator's own
// folder remains visible and is the one that gets saved.
void OptionsDialog::setFareFolderForRun(const QString& folder) {
    m_fareFolderForRun = folder;
}

void OptionsDialog::setTapeFolderForRun(const QString& folder) {
    m_tapeFolderForRun = folder;
}

// Like the other record getters, reads the controls at each call. A value changed in the open
// dialog is therefore returned at once, before "OK".
PanelInfo OptionsDialog::panelInfo() const {
    return readRecord<PanelInfo, &SettingsBuffer::panelInfo>(Record::Panel);
}

DegitInfo OptionsDialog::degitInfo() const {
    return readRecord<DegitInfo, &SettingsBuffer::degitInfo>(Record::Digits);
}

ChimeiInfo OptionsDialog::chimeiInfo() const {
    return readRecord<ChimeiInfo, &SettingsBuffer::chimeiInfo>(Record::Names);
}

SoundInfo OptionsDialog::soundInfo() const {
    return readRecord<SoundInfo, &SettingsBuffer::soundInfo>(Record::Sounds);
}

SeiriPrevInfo OptionsDialog::seiriPrevInfo() const {
    return readRecord<SeiriPrevInfo, &SettingsBuffer::seiriPrevInfo>(Record::Preview);
}

// Runs the dialog modally and returns when it closes. The result is not passed on, because there
// is no cancelled outcome to tell apart.
void OptionsDialog::edit() {
    exec();
}

void OptionsDialog::captureSettings() {
    // The file keeps the operator's folders, never a folder for one run.
    SettingsBuffer& b = buffer();
    // Reads the controls straight into the shared buffer and bypasses folderInfo(), where the
    // folders for the run would be mixed in. Parts of the buffer outside these six records, such
    // as the custom colours, stay as they are. A new record has to be added here and in
    // restoreFrom().
    for (Record record : {Record::Folders, Record::Panel, Record::Digits, Record::Names,
                          Record::Sounds, Record::Preview}) {
        captureRecord(record, b);
    }
}

void OptionsDialog::restoreSettings() {
    restoreFrom(buffer());
}

// Serves the defaults in load() as well as saved settings. It works on a copy because the field
// references point to writable fields, while the source is const.
void OptionsDialog::restoreFrom(const SettingsBuffer& from) {
    // The records in their order, each in the order of its controls; the
    // panel's backlight and the preview cell follow their records at once.
    SettingsBuffer b = from;
    // The folder boxes come first, and where a restored text differs from the one shown, it ends
    // the folder given for the run.
    restoreRecord(Record::Folders, b);
    restoreRecord(Record::Panel, b);
    reapplyBacklight(m_panel);
    restoreRecord(Record::Digits, b);
    // Needed because setBackColor() emits no signal, so the cell would keep showing the former
    // colours.
    refreshPreview();
    restoreRecord(Record::Names, b);
    restoreRecord(Record::Sounds, b);
    restoreRecord(Record::Preview, b);
    // Uses the path just restored, so it must follow the preview record. The result is not tested:
    // a plug-in that cannot be read while settings load brings up no message, unlike in
    // choosePlugin().
    readPlugin(QString(pluginBox->text()));
}

// Overwrites only the ticket number switch and its three colours and leaves the other options
// alone. A change of the switch runs applyCheck1Rule() through its signal. The colours are indexed
// off, ON1, ON2, as in the table.
void OptionsDialog::presetModelDefaults(const Model417::OptionDefaults& defaults) {
    autoTicketNumbers->setCheckState(defaults.showSeiriLabels ? Qt::Checked : Qt::Unchecked);
    ticketNumberColours[0]->setBackColor(defaults.seiriColourOff);
    ticketNumberColours[1]->setBackColor(defaults.seiriColourOn1);
    ticketNumberColours[2]->setBackColor(defaults.seiriColourOn2);
}
