/*
 * Drives the options dialog through its own controls and checks what they show, enable, hand on
 * and store. Most tests use the fixture's dialog, and the folder, file and colour dialogs behind
 * its buttons are answered by the scripted companion, whose answers are queued before the click
 * that uses them. Tables at the top hold the expected defaults and captions, and loops compare
 * them with controls looked up by name. One test starts a whole loaded system instead, to show
 * that the control panel opens the same dialog.
 */
#include "support/LoadedSystem.h"
#include "ui/options/OptionsFixture.h"

#include "ui/display/FareCell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>

/// Lets a test deliver an event as the window system would. QEvent grants this
/// class (by name) access to its spontaneous flag.
class QSpontaneKeyEvent {
public:
    static void setSpontaneous(QEvent* event) { event->setSpontaneous(); }
};

namespace {

// Pairs a control name, index in parentheses, with the value optionValueOf should give. Text boxes
// hold strings, option buttons booleans, check boxes 0 or 1, and lists an index, where -1 means
// that nothing is chosen. Colours are numbers with blue in the high byte: 0x72D2F8 is red F8,
// green D2, blue 72.
struct Expected {
    const char* name;
    QVariant value;
};

// Every option control and its value on a fresh start, before the model
// defaults or a settings file touch it.
const Expected kDefaults[] = {
    {"Text2(0)", QString()},
    {"Text2(1)", QString()},
    {"Check1", 1},
    {"Command5(0)", 0xFFFFFFu},
    {"Command5(1)", 0xC0FFC0u},
    {"Command5(2)", 0xC0FFC0u},
    {"Combo2", 0},
    {"Check2", 0},
    {"Option3(0)", true},
    {"Option3(1)", false},
    {"Option3(7)", true},
    {"Option3(6)", false},
    {"txtSelectPanel(0)", QString()},
    {"Option3(3)", true},
    {"Option3(2)", false},
    {"txtSelectPanel(1)", QString()},
    {"Option3(4)", true},
    {"Option3(5)", false},
    {"txtSelectPanel(2)", QString()},
    {"Command8(0)", 0x808080u},
    {"Command8(1)", 0x969696u},
    {"Command8(2)", 0x72D2F8u},
    {"Check3(0)", 0},
    {"Combo4(0)", 0},
    {"Check3(4)", 0},
    {"Check3(1)", 0},
    {"Combo4(1)", 0},
    {"Check3(2)", 0},
    {"Combo4(2)", 0},
    {"Check3(3)", 0},
    {"Combo4(4)", 0},
    {"Combo4(3)", 0},
    {"Command9(0)", 0x808080u},
    {"Command9(1)", 0x00FFFFu},
    {"Combo3", -1},
    {"Check4", 0},
    {"Combo6", -1},
    {"Command9(2)", 0x00FFFFu},
    {"Combo5", -1},
    {"Check5", 0},
    {"txtSelectSound(0)", QString()},
    {"txtSelectSound(1)", QString()},
    {"Option6(0)", false},
    {"Option6(1)", true},
    {"Option2(0)", true},
    {"txtSelectSound(7)", QString()},
    {"Option2(1)", false},
    {"Combo1", 0},
    {"txtSelectSound(8)", QString()},
    {"txtSelectSound(9)", QString()},
    {"txtSelectSound(10)", QString()},
    {"Option7(0)", true},
    {"Option7(1)", false},
    {"Option2(2)", true},
    {"txtSelectSound(3)", QString()},
    {"Option2(3)", false},
    {"txtSelectSound(4)", QString()},
    {"txtSelectSound(5)", QString()},
    {"txtSelectSound(6)", QString()},
    {"chkUseSeiriPrev", 0},
    {"txtSeiriPlgDir", QString()},
    {"Option4(0)", true},
    {"Option4(1)", false},
    {"Option4(2)", false},
    {"Label10", QString("2026/04/01")},
};

// The text is UTF-8 and is compared exactly, so full-width spaces count too, such as those that
// pad the caption of Option1(5).
struct Caption {
    const char* name;
    const char* text;
};

// Captions of the controls the operator reads, as the unit's software words them.
const Caption kCaptions[] = {
    {"Option1(0)", "運賃データと　放送用データ"},
    {"Option1(1)", "パネルと整理券番号表示"},
    {"Option1(2)", "デジタル部品と情報用数字"},
    {"Option1(3)", "停名の設定"},
    {"Option1(4)", "サウンド"},
    {"Option1(5)", "　　整理券　　　プレビュー"},
    {"Frame1(0)", "運賃データと放送用データ"},
    {"Frame1(1)", "パネルと整理券番号表示"},
    {"Frame1(2)", "デジタル部品と情報用数字"},
    {"Frame1(3)", "停名の設定"},
    {"Frame1(4)", "サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）"},
    {"Frame1(5)", "整理券プレビュー"},
    {"Command4", "OK"},
    {"Command10(0)", "上記運賃データの場所をエクスプローラで開く"},
    {"Command10(1)", "上記放送用データの場所をエクスプローラで開く"},
    {"Check1", "整理券番号自動表示機能を使用"},
    {"Check2", "数字が1桁の番号は頭に0を付け足す"},
    {"Option3(0)", "内蔵しているパネルを自動で割り当てる"},
    {"Option3(1)", "個別に設定する"},
    {"Frame6(0)", "バックライトOFF時の画像："},
    {"Frame6(1)", "ON1の画像："},
    {"Frame6(2)", "ON2の画像："},
    {"Option3(7)", "内蔵"},
    {"Option3(6)", "ユーザーパネル"},
    {"Check3(0)", "停留所の順番（区間・個数）を、"},
    {"Check3(4)", "0から数える"},
    {"Check3(1)", "整理券番号を、"},
    {"Check3(2)", "系統番号を、"},
    {"Check3(3)", "データの"},
    {"Check4", "太字（表示の不具合はサポート対象外）"},
    {"Check5", "太字（表示の不具合はサポート対象外）"},
    {"Option5(1)", "送り・戻し時のサウンド..."},
    {"Option5(0)", "放送前のサウンド..."},
    {"Frame2(1)", "送り・戻し時のサウンド"},
    {"Frame2(0)",
     "放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。"},
    {"Option6(0)", "同期再生(サウンドが完全に再生された後で運賃切り替え)"},
    {"Option6(1)", "非同期再生(サウンドを再生しながら運賃切り替え)"},
    {"Option2(0)", "常に右記のサウンドを鳴らす"},
    {"Option2(1)", "運賃データ(*.hy3)"
                   "の特定の列のデータから判断して、以下の指定したサウンドを鳴らす（指定した列のデ"
                   "ータの内容が1～3以外の場合はサウンドは鳴りません）"},
    {"Option7(0)", "同期再生(サウンドが完全に再生された後で放送開始)"},
    {"Option7(1)", "非同期再生(サウンドを再生しながら放送開始)"},
    {"Option2(2)", "常に右記のサウンドを鳴らす"},
    {"Option2(3)", "放送データ(*.Tp.csv)"
                   "内のフラグから判断して、以下の指定したサウンドを鳴らす（フラグの内容が1～3以外"
                   "の場合はサウンドは鳴りません）"},
    {"chkUseSeiriPrev", "整理券プレビュー機能を使用する"},
    {"Frame10", "整理券プラグイン設定"},
    {"Frame7", "日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"},
    {"Option4(0)", "システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"},
    {"Option4(1)", "システムの日付を使用（系統設定した時点の日付を保持）"},
    {"Option4(2)", "右記の日付に固定"},
    {"Command7", "日付選択..."},
};

// Texts of the labels and notes beside the controls.
const char* const kLabelTexts[] = {
    "運賃データ(*.hy3)のあるフォルダー：",
    "放送用データ(*****Tp.csv)のあるフォルダー：",
    "※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。",
    "整理券番号のバックライトカラー(文字色)",
    "OFF：",
    "ON1：",
    "ON2：",
    "整理券番号表示設定",
    "※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、はみ出た部分"
    "（右・下）が切り取られます。逆に小さいパネルの場合は左上から表示され、余白部分はグレーになりま"
    "すのでご注意ください。",
    "背景色：",
    "未発光時の文字色：",
    "発光時の文字色：",
    "プレビュー",
    "コマ目に表示する。",
    "列目の値を、",
    "デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。また、これ"
    "ら情報用数字は運賃の表示よりも優先されます。",
    "文字色：",
    "フォントオプション：",
    "「次は」表示オプション：",
    "「次は」の文字色：",
    "系統設定時のサウンド：",
    "リセット時のサウンド：",
    "運賃データの",
    "列目",
    "のデータが、",
    "「1」の場合",
    "「2」の場合",
    "「3」の場合",
    "「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、あらかじめご了承く"
    "ださい。",
    "整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）：",
    "上記プラグインのプロパティ：",
    "上記プラグインの特記事項：",
    "系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を行"
    "いません。",
};

// A frame gives its title and a button of whatever kind its text. Other widgets give an empty
// string, which matches no row of kCaptions, so a wrong widget under a name fails the comparison.
QString captionOf(QWidget* w) {
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        return box->title();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    return {};
}

// Keeps the order of the list, so comparing the result shows missing, extra and misplaced entries
// at once.
QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    return items;
}

// Builds "1" up to the count, so the text n stands at index n - 1. A count of 0 gives an empty
// list.
QStringList numbers(int count) {
    QStringList items;
    for (int n = 1; n <= count; ++n) {
        items << QString::number(n);
    }
    return items;
}

} // namespace

TEST_F(OptionsTest, WindowIsTheFixedDialogWithSixPages) {
    EXPECT_EQ(dlg->windowTitle(), "オプション");
    EXPECT_EQ(dlg->size(), QSize(638, 374));
    // Equal limits keep the window from being resized.
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    const Qt::WindowFlags flags = dlg->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dlg->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // Building the dialog must not bring it up; it appears only when something shows it.
    EXPECT_FALSE(dlg->isVisible());

    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dlg->pageButtons[i]->size(), QSize(83, 55));
        EXPECT_EQ(dlg->pages[i]->size(), QSize(533, 333));
        // The pages lie on the same spot, so choosing one is purely a matter of which is visible.
        EXPECT_EQ(dlg->pages[i]->pos(), dlg->pages[0]->pos());
        // right() is the last column inside the button, so a smaller value than the page's x means
        // that the two do not overlap.
        EXPECT_LT(dlg->pageButtons[i]->geometry().right(), dlg->pages[i]->x());
        if (i > 0) {
            EXPECT_GT(dlg->pageButtons[i]->y(), dlg->pageButtons[i - 1]->y());
        }
    }
    EXPECT_EQ(dlg->okButton->size(), QSize(92, 25));
    EXPECT_GT(dlg->okButton->x(), dlg->width() / 2);
    EXPECT_GT(dlg->okButton->y(), dlg->pages[0]->geometry().bottom());
    EXPECT_LE(dlg->okButton->geometry().right(), dlg->width());
    EXPECT_LE(dlg->okButton->geometry().bottom(), dlg->height());
}

TEST_F(OptionsTest, EveryOptionStartsOnItsDefault) {
    for (const Expected& e : kDefaults) {
        QWidget* w = get(e.name);
        // Stops at a name that finds no control, before the null pointer is used.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(optionValueOf(w), e.value) << e.name;
    }
    // The table covers every saved option of the dialog.
    EXPECT_EQ(savedOptions(*dlg).size(), static_cast<qsizetype>(std::size(kDefaults)));
}

TEST_F(OptionsTest, AFreshDialogHandsOutTheRecordsAsTheyAreInitialised) {
    // The controls' starting values and the initialisers of the records have to agree, so a
    // default changed on one side must be changed on the other as well.
    EXPECT_EQ(dlg->folderInfo(), Settings::FolderInfo{});
    EXPECT_EQ(dlg->panelInfo(), Settings::PanelInfo{});
    EXPECT_EQ(dlg->degitInfo(), Settings::DegitInfo{});
    EXPECT_EQ(dlg->chimeiInfo(), Settings::ChimeiInfo{});
    EXPECT_EQ(dlg->soundInfo(), Settings::SoundInfo{});
    // The fixed date alone starts on the day the dialog was made.
    Settings::SeiriPrevInfo preview;
    // The same day as the Label10 row of kDefaults.
    preview.fixedDate = QStringLiteral("2026/04/01");
    EXPECT_EQ(dlg->seiriPrevInfo(), preview);
}

TEST_F(OptionsTest, ControlsCarryTheirCaptionsAndNames) {
    for (const Caption& c : kCaptions) {
        QWidget* w = get(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(captionOf(w), QString::fromUtf8(c.text)) << c.name;
    }
    // Labels are gathered whatever their name or place, so this finds a missing or changed text
    // but not one that stands beside the wrong control.
    QStringList labels;
    for (QLabel* label : dlg->findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* text : kLabelTexts) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
    // The typed members are the controls found by name and index.
    EXPECT_EQ(dlg->control("Check3(2)"), dlg->infoDigitChecks[2]);
    EXPECT_EQ(dlg->control("txtSelectSound(10)"), dlg->soundBoxes[10]);
    EXPECT_EQ(dlg->findChild<QComboBox*>("Combo4(4)"), dlg->infoDigitLists[4]);
    // There is no sound control with index 2. The slot stays null so that the other positions
    // equal the numbers in the control names, and code that walks these arrays has to skip it.
    EXPECT_EQ(dlg->soundBoxes[2], nullptr);
    EXPECT_EQ(dlg->soundButtons[2], nullptr);
    for (size_t i = 0; i < dlg->soundBoxes.size(); ++i) {
        if (i != 2) {
            EXPECT_EQ(dlg->soundBoxes[i]->objectName(), QString("txtSelectSound(%1)").arg(i));
            EXPECT_EQ(dlg->soundButtons[i]->text(), "...");
        }
    }
    // Check1 stands on Frame3's edge, not inside it, so that it stays usable.
    EXPECT_NE(dlg->autoTicketNumbers->parentWidget(), dlg->ticketNumberFrame);
    // These must lie inside the frame, because disabling the frame is expected to disable them
    // along with it.
    for (QWidget* w :
         {static_cast<QWidget*>(dlg->ticketNumberColours[0]),
          static_cast<QWidget*>(dlg->ticketNumberMode), static_cast<QWidget*>(dlg->leadingZero)}) {
        EXPECT_TRUE(dlg->ticketNumberFrame->isAncestorOf(w));
    }
    // Option buttons exclude each other only inside their own frame.
    EXPECT_EQ(dlg->panelChoices[7]->parentWidget(), dlg->panelPictureFrames[0]);
    EXPECT_EQ(dlg->panelChoices[3]->parentWidget(), dlg->panelPictureFrames[1]);
    EXPECT_EQ(dlg->panelChoices[4]->parentWidget(), dlg->panelPictureFrames[2]);
    // The two pairs of sound choices need separate parents; with a shared one, choosing in one
    // pair would clear the other.
    EXPECT_NE(dlg->soundChoice[0]->parentWidget(), dlg->soundChoice[2]->parentWidget());
    EXPECT_TRUE(dlg->soundPanels[1]->isAncestorOf(dlg->soundChoice[0]));
    EXPECT_TRUE(dlg->soundPanels[0]->isAncestorOf(dlg->soundChoice[2]));
}

TEST_F(OptionsTest, ListsHoldTheirItems) {
    const QStringList modes = itemsOf(dlg->ticketNumberMode);
    const QStringList expectedModes = {
        "1,2,3... 30 （既定の表示）", "0,1,2... 29",           "「なし」、1,2... 29",
        "「なし」、2,3... 30",        "「無券」、1,2... 29",   "「無券」、2,3... 30",
        "「券なし」、1,2... 29",      "「券なし」、2,3... 30", "「券無し」、1,2... 29",
        "「券無し」、2,3... 30",      "(無地)、1,2... 29",     "(無地)、2,3... 30",
    };
    EXPECT_EQ(modes, expectedModes);
    EXPECT_EQ(modes.filter("既定").size(), 1);

    EXPECT_EQ(itemsOf(dlg->nameFontMode),
              QStringList({"ゴシック体", "明朝体", "漢字はゴシック、それ以外は明朝",
                           "漢字は明朝、それ以外はゴシック", "英数字はゴシック、それ以外は明朝"}));
    EXPECT_EQ(itemsOf(dlg->tsugiwaMode),
              QStringList({"「次は」表示なし", "「次は」を表示（「は」が小さい）",
                           "「次は」を表示（同じ大きさ）"}));
    EXPECT_EQ(itemsOf(dlg->tsugiwaFontMode), QStringList({"すべてゴシック体", "「は」だけ明朝体",
                                                          "すべて明朝体", "「は」だけゴシック体"}));
    // The first four lists count to 30, while list 4 and the sound column below count to 150.
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(itemsOf(dlg->infoDigitLists[i]), numbers(30)) << i;
    }
    EXPECT_EQ(itemsOf(dlg->infoDigitLists[4]), numbers(150));
    EXPECT_EQ(itemsOf(dlg->stepSoundColumn), numbers(150));

    // Choosing "1" is index 0.
    dlg->stepSoundColumn->setCurrentText("1");
    EXPECT_EQ(optctl::listIndex(dlg->stepSoundColumn), 0);
    dlg->stepSoundColumn->setCurrentText("150");
    // The last entry, so the index is one less than the number shown.
    EXPECT_EQ(optctl::listIndex(dlg->stepSoundColumn), 149);
}

TEST_F(OptionsTest, PageButtonsBringTheirFrameToTheFront) {
    EXPECT_TRUE(dlg->pageButtons[0]->isChecked());
    // Starts away from page 0, which is already in front, and visits each page once, coming back
    // to page 0 midway.
    for (int page : {3, 5, 1, 0, 4, 2}) {
        dlg->pageButtons[page]->click();
        for (int i = 0; i < 6; ++i) {
            // The dialog itself is not shown here, so isVisible() would be false for every page.
            // isVisibleTo() tells whether a page would appear if the dialog did.
            EXPECT_EQ(dlg->pages[i]->isVisibleTo(dlg.get()), i == page) << page << " " << i;
            EXPECT_EQ(dlg->pageButtons[i]->isChecked(), i == page);
        }
    }
    EXPECT_TRUE(dlg->soundPanelButtons[1]->isChecked());
    // Asked relative to the sound page, because the loop ended on page 2 and the sound page is
    // hidden at this point.
    EXPECT_TRUE(dlg->soundPanels[1]->isVisibleTo(dlg->pages[4]));
    EXPECT_FALSE(dlg->soundPanels[0]->isVisibleTo(dlg->pages[4]));
    dlg->soundPanelButtons[0]->click();
    EXPECT_TRUE(dlg->soundPanels[0]->isVisibleTo(dlg->pages[4]));
    EXPECT_FALSE(dlg->soundPanels[1]->isVisibleTo(dlg->pages[4]));
    EXPECT_FALSE(dlg->soundPanelButtons[1]->isChecked());
    // Page buttons change nothing else.
    EXPECT_TRUE(dlg->soundChoice[0]->isChecked());
    EXPECT_TRUE(dlg->soundChoice[2]->isChecked());
}

TEST_F(OptionsTest, Check1EnablesTheTicketNumberSettings) {
    // The controls that lie in the ticket number frame and so follow its enabled state.
    const std::vector<QWidget*> inside = {dlg->ticketNumberColours[0], dlg->ticketNumberColours[1],
                                          dlg->ticketNumberColours[2], dlg->ticketNumberMode,
                                          dlg->leadingZero};
    for (QWidget* w : inside) {
        EXPECT_TRUE(w->isEnabled());
    }
    dlg->autoTicketNumbers->click();
    EXPECT_EQ(optctl::checkValue(dlg->autoTicketNumbers), 0);
    EXPECT_FALSE(dlg->ticketNumberFrame->isEnabled());
    for (QWidget* w : inside) {
        EXPECT_FALSE(w->isEnabled());
    }
    // The check box has to stay usable while the frame is off, or the operator could not turn it
    // on again.
    EXPECT_TRUE(dlg->autoTicketNumbers->isEnabled());
    dlg->autoTicketNumbers->click();
    EXPECT_EQ(optctl::checkValue(dlg->autoTicketNumbers), 1);
    EXPECT_TRUE(dlg->ticketNumberFrame->isEnabled());
    // A grayed value from a settings file still shows the ticket numbers.
    optctl::setCheckValue(dlg->autoTicketNumbers, 2);
    EXPECT_TRUE(dlg->ticketNumberFrame->isEnabled());
    // A value set from code must switch the frame just as a click does, since loading settings
    // does not go through clicks.
    optctl::setCheckValue(dlg->autoTicketNumbers, 0);
    EXPECT_FALSE(dlg->ticketNumberFrame->isEnabled());
}

TEST_F(OptionsTest, Check3EnablesTheListsOfItsRow) {
    // One check box and the names of the controls it enables; whatever is not listed must stay
    // disabled.
    struct Row {
        int check;
        std::vector<const char*> enables;
    };
    const Row rows[] = {
        {0, {"Combo4(0)", "Check3(4)"}},
        {1, {"Combo4(1)"}},
        {2, {"Combo4(2)"}},
        {3, {"Combo4(3)", "Combo4(4)"}},
        {4, {}},
    };
    const QStringList all = {"Combo4(0)", "Combo4(1)", "Combo4(2)",
                             "Combo4(3)", "Combo4(4)", "Check3(4)"};
    for (const QString& name : all) {
        EXPECT_FALSE(get(name)->isEnabled()) << name.toStdString();
    }
    for (const Row& row : rows) {
        dlg->infoDigitChecks[row.check]->click();
        for (const QString& name : all) {
            const bool expected =
                std::any_of(row.enables.begin(), row.enables.end(),
                            [&](const char* e) { return name == QString::fromUtf8(e); });
            EXPECT_EQ(get(name)->isEnabled(), expected) << row.check << " " << name.toStdString();
        }
        // Switches the row off again, so the next one starts with everything disabled.
        dlg->infoDigitChecks[row.check]->click();
        for (const QString& name : all) {
            EXPECT_FALSE(get(name)->isEnabled()) << row.check << " " << name.toStdString();
        }
    }
    // Disabling keeps the list's choice.
    dlg->infoDigitChecks[3]->click();
    // Index 41 is the entry "42", far enough from the default 0 to show that the choice was kept.
    dlg->infoDigitLists[4]->setCurrentIndex(41);
    dlg->infoDigitChecks[3]->click();
    EXPECT_FALSE(dlg->infoDigitLists[4]->isEnabled());
    EXPECT_EQ(optctl::listIndex(dlg->infoDigitLists[4]), 41);
}

TEST_F(OptionsTest, OperatorTogglesCheckBoxesBetweenZeroAndOne) {
    EXPECT_EQ(optctl::checkValue(dlg->nameBold), 0);
    dlg->nameBold->click();
    EXPECT_EQ(optctl::checkValue(dlg->nameBold), 1);
    dlg->nameBold->click();
    EXPECT_EQ(optctl::checkValue(dlg->nameBold), 0);
    // Clicks alone go 0, 1, 0 and never reach the grayed value 2, so it is set from code. From
    // there a click leads to 1 and the next to 0.
    optctl::setCheckValue(dlg->nameBold, 2);
    EXPECT_EQ(optctl::checkValue(dlg->nameBold), 2);
    dlg->nameBold->click();
    EXPECT_EQ(optctl::checkValue(dlg->nameBold), 1);
    dlg->nameBold->click();
    EXPECT_EQ(optctl::checkValue(dlg->nameBold), 0);
}

TEST_F(OptionsTest, FolderButtonsTakeTheChosenFolder) {
    for (int i = 0; i < 2; ++i) {
        // One answer for two clicks: the first click uses it up, and the second finds the queue
        // empty, which counts as a cancel.
        scripted.folderAnswers.push_back(QString("/data/bus%1").arg(i));
        dlg->folderChooseButtons[i]->click();
        EXPECT_EQ(dlg->folderBoxes[i]->text(), QString("/data/bus%1").arg(i));
        // Cancelled: the box keeps its folder; no separator is added or removed.
        dlg->folderChooseButtons[i]->click();
        EXPECT_EQ(dlg->folderBoxes[i]->text(), QString("/data/bus%1").arg(i));
    }
    EXPECT_EQ(dlg->folderBoxes[0]->text(), "/data/bus0");
    // Two buttons with two clicks each; cancelled calls are recorded as well.
    ASSERT_EQ(scripted.folderPrompts.size(), 4u);
    for (const QString& prompt : scripted.folderPrompts) {
        EXPECT_EQ(prompt, "フォルダーを選択してください");
    }
    // The folder is taken over exactly as given, with its final slash.
    scripted.folderAnswers.push_back("/data/with/slash/");
    dlg->folderChooseButtons[1]->click();
    EXPECT_EQ(dlg->folderBoxes[1]->text(), "/data/with/slash/");
}

TEST_F(OptionsTest, SoundButtonsChooseAFileAndACancelKeepsTheOld) {
    // Descriptions and patterns alternate, so the entries have to stay in pairs.
    const QStringList filter = {"Waveサウンド(*.wav)",   "*.wav", "MP3サウンド(*.mp3)", "*.mp3",
                                "MIDIシーケンス(*.mid)", "*.mid"};
    // Index 2 is left out because that button is null.
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}) {
        const QString chosen = QString("/snd/%1.wav").arg(i);
        scripted.fileAnswers.push_back(chosen);
        dlg->soundButtons[i]->click();
        EXPECT_EQ(dlg->soundBoxes[i]->text(), chosen) << i;
        dlg->soundButtons[i]->click(); // cancelled
        EXPECT_EQ(dlg->soundBoxes[i]->text(), chosen) << i;
    }
    // Each button fills only its own box.
    EXPECT_EQ(dlg->soundBoxes[7]->text(), "/snd/7.wav");
    EXPECT_EQ(dlg->soundBoxes[3]->text(), "/snd/3.wav");
    // Ten buttons with two clicks each, one answered and one cancelled.
    ASSERT_EQ(scripted.fileCalls.size(), 20u);
    for (const ScriptedCompanion::FileCall& call : scripted.fileCalls) {
        EXPECT_EQ(call.filter, filter);
        EXPECT_EQ(call.title, "サウンドの選択");
    }
}

TEST_F(OptionsTest, ColourButtonsStartFromTheirColourAndACancelKeepsIt) {
    const std::vector<optctl::ColorButton*> buttons = {
        dlg->ticketNumberColours[0], dlg->ticketNumberColours[1], dlg->ticketNumberColours[2],
        dlg->digitColours[0],        dlg->digitColours[1],        dlg->digitColours[2],
        dlg->stripColours[0],        dlg->stripColours[1],        dlg->stripColours[2]};
    // Grows by 0x010101 per button, so each of the nine gets a colour of its own, from 0x010203 to
    // 0x090A0B.
    uint32_t next = 0x010203;
    for (optctl::ColorButton* button : buttons) {
        const uint32_t before = button->BackColor();
        // An empty optional stands for a cancelled dialog.
        scripted.colourAnswers.push_back(std::nullopt);
        button->click();
        EXPECT_EQ(button->BackColor(), before) << button->objectName().toStdString();
        scripted.colourAnswers.push_back(next);
        button->click();
        EXPECT_EQ(button->BackColor(), next) << button->objectName().toStdString();
        ASSERT_GE(scripted.colourStarts.size(), 2u);
        // The last two starts belong to this button. Both must be the old colour, because the
        // first call was cancelled and the second opened before the new colour was set.
        EXPECT_EQ(scripted.colourStarts[scripted.colourStarts.size() - 2], before);
        EXPECT_EQ(scripted.colourStarts.back(), before);
        next += 0x010101;
    }
}

namespace {

// Looks for an exact match, so blends at antialiased edges do not count; a single pixel of the
// pure colour is enough. An empty image gives false.
bool hasPixelOf(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST_F(OptionsTest, PreviewCellShows123InTheDigitColours) {
    FareCell* cell = dlg->previewCell;
    EXPECT_EQ(cell->objectName(), "H_Degit1");
    EXPECT_EQ(cell->DegitSize(), 0);
    EXPECT_EQ(cell->Value().toString(), "123");
    EXPECT_EQ(cell->shownText(), "123");
    EXPECT_EQ(cell->size(), QSize(4 * 13, 20)); // four positions in size class 0
    EXPECT_EQ(cell->BackColor(), 0x808080u);
    EXPECT_EQ(cell->BaseForeColor(), 0x969696u);
    EXPECT_EQ(cell->DegitForeColor(), 0x72D2F8u);
    QImage shown = cell->grab().toImage();
    // The corner lies outside the digits and shows the background colour.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0x80, 0x80, 0x80));
    // The lit colour 0x72D2F8 with its bytes turned round into red, green, blue.
    EXPECT_TRUE(hasPixelOf(shown, QColor(0xF8, 0xD2, 0x72)));

    scripted.colourAnswers.push_back(0x0000FFu);
    dlg->digitColours[2]->click();
    EXPECT_EQ(cell->DegitForeColor(), 0x0000FFu);
    EXPECT_TRUE(hasPixelOf(cell->grab().toImage(), QColor(0xFF, 0, 0)));

    // A cancelled colour dialog still brings the cell up to all three buttons.
    dlg->digitColours[0]->setBackColor(0x111111);
    dlg->digitColours[1]->setBackColor(0x222222);
    // Setting a button's colour from code does not reach the cell; it still shows the old
    // background until a colour dialog has returned.
    EXPECT_EQ(cell->BackColor(), 0x808080u);
    scripted.colourAnswers.push_back(std::nullopt);
    dlg->digitColours[1]->click();
    EXPECT_EQ(dlg->digitColours[1]->BackColor(), 0x222222u);
    EXPECT_EQ(cell->BackColor(), 0x111111u);
    EXPECT_EQ(cell->BaseForeColor(), 0x222222u);
    // Still the colour chosen above, since button 2 was not touched in between.
    EXPECT_EQ(cell->DegitForeColor(), 0x0000FFu);
    shown = cell->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0x11, 0x11, 0x11));
    EXPECT_TRUE(hasPixelOf(shown, QColor(0x22, 0x22, 0x22)));

    // Other colour buttons leave the preview alone.
    dlg->digitColours[0]->setBackColor(0x333333);
    scripted.colourAnswers.push_back(0x444444u);
    dlg->stripColours[0]->click();
    // Button 0 now holds 0x333333, so a refresh set off by the strip button would show up here as
    // a changed background.
    EXPECT_EQ(cell->BackColor(), 0x111111u);
}

TEST_F(OptionsTest, ColourDialogKeepsCustomColoursInTheSettingsBuffer) {
    // A library that changes the custom block, as the operator may.
    struct CustomEditing final : CompanionLibrary {
        int32_t digitSettingsDialog(QWidget*, int16_t, int16_t&, int16_t&, int16_t&) override {
            return 0;
        }
        int32_t textWindow(QWidget*, int32_t, const QString&) override { return 0; }
        int32_t datePicker(QWidget*, DateRecord&) override { return 0; }
        QString fileDialog(QWidget*, int32_t, const QStringList&, const QString&,
                           const QString&) override {
            return {};
        }
        QString folderDialog(QWidget*, const QString&) override { return {}; }
        // Leaves the colour alone and returns 0, but edits the block; the edits must be kept even
        // so.
        int32_t colourDialog(QWidget*, uint32_t&, CustomColours& custom) override {
            // Copied before the edits, so the record shows what the dialog code passed in.
            seen.push_back(custom);
            custom[0] += 1;
            custom[16] = 0xABCDEF;
            return 0;
        }
        std::vector<CustomColours> seen;
    } lib;
    // The library is a local object, so the scripted one is put back before the first assertion
    // that can leave the test early.
    setCompanion(&lib);
    // An entry the library does not touch, to show that the first call receives the block from the
    // settings buffer.
    Settings::buffer().customColors[5] = 0x123456;
    dlg->ticketNumberColours[1]->click();
    dlg->stripColours[2]->click();
    setCompanion(&scripted);
    ASSERT_EQ(lib.seen.size(), 2u);
    EXPECT_EQ(lib.seen[0][5], 0x123456u);
    EXPECT_EQ(lib.seen[1][0], 1u); // the second call sees the first call's change
    // Each of the two calls added 1, and both worked on the block in the settings buffer: 0, then
    // 1, then 2.
    EXPECT_EQ(Settings::buffer().customColors[0], 2u);
    EXPECT_EQ(Settings::buffer().customColors[16], 0xABCDEFu);
}

TEST_F(OptionsTest, OpenButtonsHandOnlyAnExistingFolderToTheDesktop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // When run, this script leaves a file named after itself with ".ran" added, which the end of
    // the test looks for.
    const QString program = dir.filePath("run.sh");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    }
    // Executable for its owner, so that an attempt to start it would succeed and leave its mark.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    UrlRecorder recorder;
    // From here on, opening a file URL calls the recorder's open slot instead of going to the
    // desktop.
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    struct Case {
        QString text;
        bool opens;
    };
    // Only the existing folder may open. An empty box, a missing path, a program, a program with
    // an argument and a shell command must all be ignored.
    const Case cases[] = {
        {dir.path(), true}, {QString(), false},           {dir.filePath("missing"), false},
        {program, false},   {program + " --flag", false}, {"; touch " + dir.filePath("x"), false},
    };
    for (const Case& c : cases) {
        recorder.urls.clear();
        for (int i = 0; i < 2; ++i) {
            dlg->folderBoxes[i]->setText(c.text);
            dlg->folderOpenButtons[i]->click();
        }
        if (c.opens) {
            // One URL from each of the two open buttons.
            ASSERT_EQ(recorder.urls.size(), 2u) << c.text.toStdString();
            for (const QUrl& url : recorder.urls) {
                EXPECT_TRUE(url.isLocalFile());
                // Canonical paths are compared because the temporary folder may be reached through
                // a symbolic link, and then the same folder can have two spellings.
                EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalFilePath(),
                          QFileInfo(dir.path()).canonicalFilePath());
            }
        } else {
            EXPECT_TRUE(recorder.urls.empty()) << c.text.toStdString();
        }
    }
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_FALSE(QFile::exists(program + ".ran"));
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

// With no file manager to take the folder (here the test platform has none),
// the button says so and names the folder; a box that names no folder says
// nothing.
TEST_F(OptionsTest, AnOpenButtonWithoutAFileManagerSaysSoAndNamesTheFolder) {
    ScopedMsgBoxes boxes;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path that does not exist is dropped before a file manager is asked for, so no message
    // appears.
    dlg->folderBoxes[0]->setText(dir.filePath("missing"));
    dlg->folderOpenButtons[0]->click();
    EXPECT_TRUE(boxes.shown.empty());
    dlg->folderBoxes[1]->setText(dir.path());
    dlg->folderOpenButtons[1]->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt,
              QStringLiteral("フォルダを開くファイルマネージャが見つかりません"
                             "（xdg-open がないか、開けませんでした）。\r\nフォルダ：") +
                  QDir::toNativeSeparators(QFileInfo(dir.path()).absoluteFilePath()));
    EXPECT_EQ(boxes.shown[0].style, platform::vbOKOnly + platform::vbExclamation);
}

// What "OK" applies to the display is tested with the display window in
// DisplayOptionsTest.
TEST_F(OptionsTest, OkHides) {
    // The second round shows that hiding leaves the dialog fit to be shown again.
    for (int round = 0; round < 2; ++round) {
        dlg->show();
        dlg->okButton->click();
        EXPECT_FALSE(dlg->isVisible()) << round;
    }
}

TEST_F(OptionsTest, EscapeAndTheWindowManagersCloseLeaveTheDialogOpen) {
    dlg->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &escape);
    EXPECT_TRUE(dlg->isVisible());
    // QDialog answers Escape through reject(), so the direct call must be refused as well.
    dlg->reject();
    EXPECT_TRUE(dlg->isVisible());

    QCloseEvent close;
    // Marks the close as coming from the window system, which is the kind the dialog refuses.
    QSpontaneKeyEvent::setSpontaneous(&close);
    // notify() keeps the flag, which sendEvent() would clear.
    qApp->notify(dlg.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dlg->isVisible());

    // Enter in a path box presses no button.
    int pressed = 0;
    // Counts clicks on every push button of the dialog, so it does not matter which one a stray
    // Enter would press.
    for (QPushButton* button : dlg->findChildren<QPushButton*>()) {
        QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    }
    // Push buttons in a QDialog are auto-default unless told otherwise, so a Return that passes
    // from the path box up to the dialog could click one of them.
    dlg->activateWindow();
    dlg->folderBoxes[0]->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg->folderBoxes[0], &enter);
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(dlg->isVisible());

    // The application's own close at exit is not refused.
    EXPECT_TRUE(dlg->close());
    EXPECT_FALSE(dlg->isVisible());
}

TEST(OptionsInstance, IsOneLoadedHiddenDialog) {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    LoadedSystem system;
    system.start();
    OptionsDialog& a = system.opt;
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(a.ticketNumberMode->count(), 12);
    EXPECT_EQ(optctl::checkValue(a.autoTicketNumbers), 1);
    // "設定..." on the control panel opens this very dialog.
    const QWidget* opened = nullptr;
    // Opening the dialog is expected to block in a modal loop, so this is queued before the click.
    // It runs inside that loop, notes which window is modal, and presses OK to end the loop.
    QTimer::singleShot(0, &a, [&] {
        opened = QApplication::activeModalWidget();
        a.okButton->click();
    });
    system.panel.settingsButton->click();
    // If no modal window was up when the timer ran, this is still null and the test fails.
    EXPECT_EQ(opened, &a);
}

TEST_F(OptionsTest, ControlsAreDrawnInTheirColours) {
    // Reads the one pixel in the middle of a widget, which is enough for a button filled with a
    // single colour.
    const auto centre = [](QWidget* w) {
        return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
    };
    // The default 0x00FFFF has no blue and full green and red, which is yellow.
    EXPECT_EQ(centre(dlg->stripColours[1]), QColor(255, 255, 0));
    EXPECT_EQ(centre(dlg->digitColours[2]), QColor(0xF8, 0xD2, 0x72));
    dlg->ticketNumberColours[0]->setBackColor(0x123456);
    EXPECT_EQ(centre(dlg->ticketNumberColours[0]), QColor(0x56, 0x34, 0x12));
    // A value with the high byte set is kept as given and shown by its colour parts.
    dlg->ticketNumberColours[0]->setBackColor(0x80123456);
    EXPECT_EQ(dlg->ticketNumberColours[0]->BackColor(), 0x80123456u);
    // The top byte 0x80 has no effect on the drawing: 0x123456 below it gives red 56, green 34,
    // blue 12.
    EXPECT_EQ(centre(dlg->ticketNumberColours[0]), QColor(0x56, 0x34, 0x12));

    auto* note = get<QLabel>("lblPanelNote");
    // A point at the lower left edge, where the note's background is expected rather than its
    // text.
    EXPECT_EQ(note->grab().toImage().pixelColor(1, note->height() - 2), QColor(255, 255, 0));
    EXPECT_EQ(dlg->grab().toImage().pixelColor(2, dlg->height() - 2), QColor(0xC0, 0xC0, 0xC0));

    // A disabled caption ("0から数える") stays readable on the grey background.
    QCheckBox* countFromZero = dlg->infoDigitChecks[4];
    // Check3(0) is off on a fresh start, so this box is disabled without any setup; otherwise the
    // test would measure the normal text colour.
    ASSERT_FALSE(countFromZero->isEnabled());
    const QImage caption = countFromZero->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < caption.height(); ++y) {
        // Skips the left third, where the box itself sits; its dark outline would otherwise pass
        // for readable text.
        for (int x = caption.width() / 3; x < caption.width(); ++x) {
            darkest = std::min(darkest, qGray(caption.pixel(x, y)));
        }
    }
    // The background is 0xC0 (192), so the darkest caption pixel has to be at least 33 levels
    // darker, at 159 or below.
    EXPECT_LT(darkest, 0xA0);
}
