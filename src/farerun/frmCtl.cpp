/*
 * Builds the operator's control panel and turns its clicks into changes on the display window,
 * sounds and the ticket preview. The constructor creates the widgets before connecting them;
 * Form_Load then finishes the set-up. Command1_Click leads to routeSet, which loads a route and
 * enables stepping; Command2_Click moves run.CurrentIndex, and both end in DispData, which shows
 * the current row. Most handlers read the route, section and row they need from run.
 * SetCtrlDataInfo and GetCtrlDataInfo carry the panel's place and switches between the widgets and
 * the settings buffer, and closeEvent ends the program.
 */
#include "farerun/frmCtl.h"

#include "appearance/Backlight.h"
#include "appearance/TicketPreview.h"
#include "companion/Companion.h"
#include "display/ChimeiCtl_C2.h"
#include "display/Form1.h"
#include "display/H_Degit.h"
#include "farerun/BacklightChoice.h"
#include "farerun/DataIo.h"
#include "platform/Clock.h"
#include "platform/ControlArray.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/OleColor.h"
#include "platform/Twips.h"
#include "settings/OptionControls.h"
#include "settings/mdlIniIoEx.h"
#include "sound/ApiLib.h"
#include "sound/mdlH_Tape.h"
#include "sound/mdlSndAPI.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextOption>
#include <QWheelEvent>

namespace {

constexpr int kWidthPx = 353;
constexpr int kHeightPx = 173;
constexpr int kLampTestMs = 3000;
/// The check value the platform stores for a grayed box.
constexpr mdlIniIoEx::Check kCheckGrayed = 2;
// Upper ends of the two scroll bars. Both fit a 16-bit number, which SetCtrlDataInfo checks before
// it checks the bar's own range.
constexpr int kSpeedMax = 2000;
constexpr int kWaitMax = 3000;
// The ticket preview lies right of the narrow window; ">>" widens it.
constexpr int kPreviewX = 361;
constexpr int kPreviewY = 26;
// At 96 dpi a pixel is 15 twips, so 9000 is 600 pixels and 5385 is 359; the preview at x 361 then
// lies just outside the narrow window.
constexpr int kWideWidthTwips = 9000;
constexpr int kNarrowWidthTwips = 5385;

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kKeyGrey(224, 224, 224);
const QColor kOrange(255, 128, 0);
const QColor kTapeGrey(150, 150, 150);
const QColor kScrollLabel(255, 192, 128);
const QColor kNightBack(0, 0, 128);
const QColor kNightText(255, 255, 192);
const QColor kBarGrey(212, 208, 200);

QFont panelFont(const QString& family, double points, bool bold = false) {
    QFont f(family);
    // Sizes are those of a 96 dpi screen, so the layout holds on any screen.
    f.setPixelSize(qRound(points * 96.0 / 72.0));
    f.setBold(bold);
    return f;
}

// Sets the roles that labels, lists, bars and group boxes draw with, so one helper serves them
// all. The background fill must be switched on, since a plain child widget otherwise lets its
// parent show through.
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

// The parent owns the label, so the returned pointer needs no delete. The object name is what code
// and tests can find the widget by.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  Qt::Alignment align, const QColor& back, const QColor& fore) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setAlignment(align);
    colourWidget(l, back, fore);
    return l;
}

/// A digit list one item high: the wheel moves it one digit per notch.
class DigitList final : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void wheelEvent(QWheelEvent* event) override {
        // A notch is 120 units: turning up by one gives 1 and takes the bar from 5 to 4. Deltas
        // under a notch divide to 0 and leave the digit alone.
        const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() - notches);
        }
        // Accepting the event in each case keeps it from reaching the frame behind the list.
        event->accept();
    }
};

QListWidget* makeDigitList(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* list = new DigitList(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    list->setFont(panelFont(fonts::kGothic, 12.75));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::Box);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // One digit shows at a time in these narrow boxes: no margins, centred.
    list->setFrameShadow(QFrame::Plain);
    list->setLineWidth(1);
    list->setStyleSheet(QStringLiteral(
        "QListWidget { padding: 0px; } QListWidget::item { padding: 0px; margin: 0px; }"));
    // Rows are added from 0 upwards, so row number and digit agree. No row is selected at first,
    // and routeSet skips a list without a selection.
    for (int d = 0; d <= 9; ++d) {
        auto* item = new QListWidgetItem(QString::number(d), list);
        item->setTextAlignment(Qt::AlignCenter);
    }
    return list;
}

// Route digit lists, most significant first, and section digit lists
// (positions in the list frame).
constexpr int kRouteListX[] = {6, 19, 32, 45, 58};
constexpr int kSectionListX[] = {82, 98, 114};
constexpr int kListY = 61;
constexpr int kListHeight = 21;
constexpr int kRouteListWidth = 13;
constexpr int kSectionListWidth = 15;

/// The keypad: key index, position in the keypad frame, size, caption.
struct KeyRow {
    int key;
    int x, y, w, h;
};
// The rows follow the keypad from top to bottom, not the key numbers. Each number from 0 to 11
// must occur once, because connectWidgets and shapeKeys use all twelve pointers.
constexpr KeyRow kKeys[] = {
    {7, 22, 38, 30, 26}, {8, 54, 38, 30, 26},  {9, 86, 38, 30, 26},   {4, 22, 65, 30, 26},
    {5, 54, 65, 30, 26}, {6, 86, 65, 30, 26},  {1, 22, 93, 30, 26},   {2, 54, 93, 30, 26},
    {3, 86, 93, 30, 26}, {0, 22, 121, 30, 27}, {10, 54, 121, 30, 26}, {11, 86, 121, 30, 26},
};

/// The backlight buttons of the frame "バックライト".
struct BacklightRow {
    const char* caption;
    QColor text;
    int x;
};
const BacklightRow kBacklight[] = {
    {"OFF", QColor(0, 0, 0), 5}, {"ON1", QColor(255, 0, 0), 41}, {"ON2", QColor(0, 0, 255), 76}};

} // namespace

// ---------------------------------------------------------------------------
// PanelButton, EntryFrame

PanelButton::PanelButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), m_face(kKeyGrey), m_caption(kBlack) {
    // The panel has no default button: Enter presses only the focused one.
    setAutoDefault(false);
}

// The colours live in members that paintEvent reads, not in the palette, so Qt does not notice the
// change and a repaint must be asked for.
void PanelButton::setFaceColor(const QColor& c) {
    m_face = c;
    update();
}

void PanelButton::setCaptionColor(const QColor& c) {
    m_caption = c;
    update();
}

// Paints the whole button without the style's help: face, frame, caption, then focus mark. Later
// steps lie over earlier ones, so the order matters.
void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown() || isChecked();
    QColor face = m_face;
    // Darkened before the frame pens are chosen, because both frame shades derive from the face as
    // shown. A face of 224 drops to about 179.
    if (down) {
        face = face.darker(125);
    }
    p.fillRect(rect(), face);
    // A thin frame in the face's own shades: pressed buttons look sunk in.
    p.setPen(down ? face.darker(160) : face.lighter(130));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(down ? face.lighter(130) : face.darker(160));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.setFont(font());
    p.setPen(isEnabled() ? m_caption : QColor(128, 128, 128));
    QTextOption option(Qt::AlignCenter);
    // Breaking anywhere lets captions without spaces, as in Japanese, wrap inside narrow buttons
    // such as the 43 pixel wide step button.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(rect().adjusted(2, 2, -2, -2)), text(), option);
    // The dotted frame is the one sign of keyboard focus, since the style's own drawing is not
    // used.
    if (hasFocus()) {
        QPen pen(QColor(0, 0, 0), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void EntryFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class goes first; the signal's handler lowers this very frame in the stack.
    QFrame::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

// ---------------------------------------------------------------------------
// frmCtl: the window

frmCtl::frmCtl(Form1& display, Options& options, QWidget* parent)
    : QDialog(parent), tape(options), m_display(display), m_options(options) {
    // connectWidgets uses the pointers that createWidgets fills, so the two cannot change places.
    // It also means that the start values set during creation run no handler.
    createWidgets();
    connectWidgets();
}

frmCtl::~frmCtl() = default;

void frmCtl::createWidgets() {
    setObjectName(QStringLiteral("frmCtl"));
    setWindowTitle(QStringLiteral("集中操作盤"));
    // A fixed tool window with a close box only; it never shows in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kWidthPx, kHeightPx);
    colourWidget(this, kBlack, kWhite);

    // Entry frames, both at the same place; the keypad frame is created last
    // and so lies in front until the operator swaps them.
    for (int i = 0; i < 2; ++i) {
        // Creation order decides the stacking: the later sibling lies in front. Frame 0 holds the
        // digit lists, frame 1 the keypad.
        Frame1[i] = new EntryFrame(this);
        Frame1[i]->setObjectName(platform::indexedName("Frame1", i));
        Frame1[i]->setGeometry(2, -4, 133, 175);
        Frame1[i]->setFrameShape(QFrame::NoFrame);
        colourWidget(Frame1[i], kBlack, kWhite);
    }
    QWidget* lists = Frame1[0];
    Label5 = makeLabel(lists, QStringLiteral("Label5"), QStringLiteral("系統設定"),
                       QRect(15, 17, 102, 25), Qt::AlignCenter, kBlack, kWhite);
    Label5->setFont(panelFont(fonts::kPGothic, 14.25));
    Label6 = makeLabel(lists, QStringLiteral("Label6"), QStringLiteral("系　統"),
                       QRect(16, 47, 47, 16), Qt::AlignCenter, kBlack, kWhite);
    Label7 = makeLabel(lists, QStringLiteral("Label7"), QStringLiteral("区間"),
                       QRect(95, 47, 24, 16), Qt::AlignLeft | Qt::AlignVCenter, kBlack, kWhite);
    for (int i = 0; i < 5; ++i) {
        List2[i] = makeDigitList(lists, platform::indexedName("List2", i),
                                 QRect(kRouteListX[i], kListY, kRouteListWidth, kListHeight));
    }
    Picture1 = new QFrame(lists);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(71, 55, 11, 31);
    colourWidget(Picture1, kBlack, kBlack);
    for (int i = 0; i < 3; ++i) {
        List3[i] = makeDigitList(lists, platform::indexedName("List3", i),
                                 QRect(kSectionListX[i], kListY, kSectionListWidth, kListHeight));
    }
    // The two reset buttons do the same job for different entries: index 0 sits with the lists and
    // index 1 with the keypad, and routeSet reads the entry by that index.
    Command1[0] = new PanelButton(QStringLiteral("リセット"), lists);
    Command1[0]->setGeometry(7, 97, 123, 21);

    QWidget* pad = Frame1[1];
    Label9 = makeLabel(pad, QStringLiteral("Label9"), QString(), QRect(17, 11, 103, 22),
                       Qt::AlignLeft, kBlack, kWhite);
    Label9->setFrameShape(QFrame::Box);
    // Places of route, hyphen and section, in the order of Label2. CommandButton1_Click writes
    // numbers 0 and 2, and routeSet reads the same two back.
    const QRect displays[] = {QRect(15, 12, 54, 21), QRect(75, 12, 10, 10), QRect(86, 12, 31, 18)};
    for (int i = 0; i < 3; ++i) {
        Label2[i] = makeLabel(pad, platform::indexedName("Label2", i),
                              i == 1 ? QStringLiteral("-") : QString(), displays[i],
                              Qt::AlignRight | Qt::AlignVCenter, kBlack, kOrange);
        Label2[i]->setFont(panelFont(fonts::kGothic, 14.25));
        // Route and section are drawn over the display's frame.
        Label2[i]->setAutoFillBackground(i == 1);
    }
    for (const KeyRow& k : kKeys) {
        const bool digit = k.key <= 9;
        auto* b = new PanelButton(digit                         ? QString::number(k.key)
                                  : k.key == FareRun::kKeyRoute ? QStringLiteral("系統")
                                                                : QStringLiteral("区間"),
                                  pad);
        b->setObjectName(platform::indexedName("CommandButton1", k.key));
        b->setGeometry(k.x, k.y, k.w, k.h);
        b->setFaceColor(digit ? kKeyGrey : kYellow);
        b->setFont(digit ? panelFont(fonts::kPGothic, 15.75, true)
                         : panelFont(fonts::kPGothic, 8.25));
        // Without focus the keys leave the keyboard where it was, and no dotted frame appears on
        // them after a click.
        b->setFocusPolicy(Qt::NoFocus);
        // Filed under the key number, because the table's order differs from it.
        CommandButton1[static_cast<size_t>(k.key)] = b;
    }
    Command1[1] = new PanelButton(QStringLiteral("リセット"), pad);
    Command1[1]->setGeometry(22, 150, 92, 21);
    for (int i = 0; i < 2; ++i) {
        Command1[i]->setObjectName(platform::indexedName("Command1", i));
        Command1[i]->setFont(panelFont(fonts::kPGothic, 9));
    }

    Check1 = new PanelButton(QStringLiteral("表示消去"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setCheckable(true);
    Check1->setGeometry(142, 5, 85, 25);
    const QRect stepGeometry[] = {QRect(138, 33, 43, 50), QRect(182, 33, 46, 50)};
    const QString stepCaption[] = {QStringLiteral("データ戻し"), QStringLiteral("データ送り")};
    for (int i = 0; i < 2; ++i) {
        Command2[i] = new PanelButton(stepCaption[i], this);
        Command2[i]->setObjectName(platform::indexedName("Command2", i));
        Command2[i]->setGeometry(stepGeometry[i]);
        Command2[i]->setFaceColor(kYellow);
        // Stepping needs a loaded fare table, so these buttons and Check1 wait until routeSet has
        // read one.
        Command2[i]->setEnabled(false);
    }
    Check1->setEnabled(false);

    grpH_Tape = new QGroupBox(QStringLiteral("音合使用不可"), this);
    grpH_Tape->setObjectName(QStringLiteral("grpH_Tape"));
    grpH_Tape->setGeometry(139, 84, 86, 85);
    colourWidget(grpH_Tape, kTapeGrey, kYellow);
    grpH_Tape->setEnabled(false);
    createTapeButtons();

    Frame2 = new QGroupBox(QStringLiteral("バックライト"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(231, 4, 113, 48);
    colourWidget(Frame2, kBlack, kWhite);
    for (int i = 0; i < 3; ++i) {
        Option4[i] = new PanelButton(QLatin1String(kBacklight[i].caption), Frame2);
        Option4[i]->setObjectName(platform::indexedName("Option4", i));
        Option4[i]->setCheckable(true);
        // Exclusive among the buttons with the same parent, here Frame2: checking one releases the
        // others, and a click on the checked one does not release it.
        Option4[i]->setAutoExclusive(true);
        Option4[i]->setGeometry(kBacklight[i].x, 22, 34, 22);
        Option4[i]->setCaptionColor(kBacklight[i].text);
    }
    // This shows OFF as the starting state without running Option4_Click, which listens to clicks
    // and not to checks made by code.
    Option4[0]->setChecked(true);

    Frame6 = new QGroupBox(this);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    Frame6->setGeometry(230, 52, 115, 94);
    colourWidget(Frame6, kBlack, kWhite);
    const QString scrollCaption[] = {QStringLiteral("ｽｸﾛｰﾙ速度"), QStringLiteral("ｽｸﾛｰﾙ間隔")};
    const QRect captionGeometry[] = {QRect(4, 10, 64, 16), QRect(4, 43, 64, 16)};
    const QRect valueGeometry[] = {QRect(70, 9, 38, 16), QRect(70, 41, 38, 16)};
    const QRect barGeometry[] = {QRect(8, 27, 96, 12), QRect(9, 60, 94, 12)};
    // The ranges are 1 to 2000 for speed and 0 to 3000 for the interval. SetCtrlDataInfo refuses
    // stored values outside the same limits.
    const int barMax[] = {kSpeedMax, kWaitMax};
    const int barMin[] = {1, 0};
    for (int i = 0; i < 2; ++i) {
        Label3[i] = makeLabel(Frame6, platform::indexedName("Label3", i), scrollCaption[i],
                              captionGeometry[i], Qt::AlignCenter, kBlack, kWhite);
        Label1[i] =
            makeLabel(Frame6, platform::indexedName("Label1", i), QString::number(barMin[i]),
                      valueGeometry[i], Qt::AlignRight | Qt::AlignVCenter, kBlack, kScrollLabel);
        Label1[i]->setFrameShape(QFrame::Box);
        HScroll1[i] = new QScrollBar(Qt::Horizontal, Frame6);
        HScroll1[i]->setObjectName(platform::indexedName("HScroll1", i));
        HScroll1[i]->setGeometry(barGeometry[i]);
        // Classic grey bars, not the black of the frame around them.
        colourWidget(HScroll1[i], kBarGrey, kBlack);
        // The largest value sits at the left end: further right runs faster
        // and pauses shorter.
        HScroll1[i]->setRange(barMin[i], barMax[i]);
        // Inverted appearance mirrors the bar, and inverted controls turn wheel and keys round
        // with it, so that all ways of moving it agree with the picture.
        HScroll1[i]->setInvertedAppearance(true);
        HScroll1[i]->setInvertedControls(true);
        HScroll1[i]->setValue(barMin[i]);
    }
    Check2 = new QCheckBox(QStringLiteral("深夜料金"), Frame6);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(7, 75, 101, 18);
    colourWidget(Check2, kNightBack, kNightText);

    Command4 = new PanelButton(QStringLiteral("設定..."), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setGeometry(230, 150, 56, 20);
    Command8 = new PanelButton(QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), this);
    Command8->setObjectName(QStringLiteral("Command8"));
    Command8->setGeometry(286, 150, 58, 20);
    Check4 = new PanelButton(QStringLiteral(">>"), this);
    Check4->setObjectName(QStringLiteral("Check4"));
    Check4->setCheckable(true);
    Check4->setGeometry(329, 3, 22, 20);
    Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));

    Label4 = makeLabel(this, QStringLiteral("Label4"), QStringLiteral("整理券プレビュー"),
                       QRect(358, 9, 120, 16), Qt::AlignLeft, kBlack, kWhite);
    picSeirikenPrev = new SeirikenPreviewBox(this);
    picSeirikenPrev->setObjectName(QStringLiteral("picSeirikenPrev"));
    picSeirikenPrev->move(kPreviewX, kPreviewY);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(362, 144, 200, 20);
    // The menu has no place in the window; picSeirikenPrev_MouseDown opens it at the mouse.
    MnuHide = new QMenu(this);
    MnuHide->setObjectName(QStringLiteral("MnuHide"));
    MnuHideCopy = MnuHide->addAction(QStringLiteral("コピー(&C)"));
    MnuHideCopy->setObjectName(QStringLiteral("MnuHideCopy"));

    for (QWidget* w : {static_cast<QWidget*>(Label3[0]), static_cast<QWidget*>(Label3[1]),
                       static_cast<QWidget*>(Label1[0]), static_cast<QWidget*>(Label1[1]),
                       static_cast<QWidget*>(Check2), static_cast<QWidget*>(Command4),
                       static_cast<QWidget*>(Command8), static_cast<QWidget*>(Check1),
                       static_cast<QWidget*>(Command2[0]), static_cast<QWidget*>(Command2[1]),
                       static_cast<QWidget*>(Check4)}) {
        w->setFont(panelFont(fonts::kPGothic, 9));
    }
}

// Ties each widget to its handler. Members of an array share one handler, and the lambda keeps a
// copy of the index, which is why the loop variable may end.
void frmCtl::connectWidgets() {
    for (int i = 0; i < 2; ++i) {
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        connect(Frame1[i], &EntryFrame::doubleClicked, this, [this, i] { Frame1_DblClick(i); });
        connect(HScroll1[i], &QScrollBar::valueChanged, this, [this, i] { HScroll1_Change(i); });
    }
    for (int k = 0; k < 12; ++k) {
        connect(CommandButton1[static_cast<size_t>(k)], &QPushButton::clicked, this,
                [this, k] { CommandButton1_Click(k); });
    }
    for (int i = 0; i < 5; ++i) {
        // Like the platform's list box, a change of the selection by mouse or
        // keyboard is the list's click.
        connect(List2[i], &QListWidget::currentRowChanged, this, [this, i] { List2_Click(i); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(List3[i], &QListWidget::currentRowChanged, this, [this, i] { List3_Click(i); });
    }
    for (int i = 0; i < 3; ++i) {
        // The clicked signal is used rather than toggled, which would also come from the button
        // being released when its neighbour is pressed.
        connect(Option4[i], &QPushButton::clicked, this,
                [this, i] { Option4_Click(static_cast<int16_t>(i)); });
    }
    connect(Check1, &QPushButton::clicked, this, [this] { Check1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    // Also a restored value opens or closes the preview, as a click does.
    connect(Check4, &QPushButton::toggled, this, [this] { Check4_Click(); });
    connect(picSeirikenPrev, &SeirikenPreviewBox::mousePressed, this,
            [this](Qt::MouseButton button, const QPoint& at) {
                picSeirikenPrev_MouseDown(button, at);
            });
    connect(MnuHideCopy, &QAction::triggered, this, [this] { MnuHideCopy_Click(); });
    connectTapeButtons();
}

void frmCtl::shapeKeys() {
    // Flat keys: the region (2, 2)-(28, 25) with slightly rounded corners
    // hides the raised border.
    for (PanelButton* key : CommandButton1) {
        // The mask runs from pixel (2, 2) to (27, 24) in a key of 30 by 26. What lies outside is
        // neither drawn nor takes clicks.
        QRegion region(QRect(2, 2, 26, 23));
        key->setMask(region);
    }
}

// Work that follows construction: the display's title, the key shapes and the announcement player,
// which needs the group box from createWidgets.
void frmCtl::Form_Load() {
    // The model name is the program file's name without its last suffix, so renaming the file
    // changes the title here and the text in versionText.
    const QString model = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    m_display.setWindowTitle(QStringLiteral("ミモザ表示盤ソフト - 型番:") + model);
    shapeKeys();
    tape.TapeInit(grpH_Tape);
}

// ---------------------------------------------------------------------------
// Sounds

void frmCtl::playOption(int soundIndex, const char* channel, bool wait) {
    // The settings are read at each call, so a sound chosen in the options dialog is used from the
    // next click. Key and list sounds use channel S1, step sounds S2.
    QString path = mdlIniIoEx::soundFile(m_options.soundInfo(), soundIndex);
    QString alias = QLatin1String(channel);
    // The flag is a number in which -1 means yes.
    int16_t waitFlag = wait ? -1 : 0;
    int16_t pause = 0;
    mdlSndAPI::SndPlay(path, alias, waitFlag, pause);
}

// Just sounds the click, whichever list changed. The digit itself is read from the list when
// routeSet runs.
void frmCtl::List2_Click(int) {
    playOption(1, "S1", false);
}

void frmCtl::List3_Click(int) {
    playOption(0, "S1", false);
}

// ---------------------------------------------------------------------------
// Route entry and route set

void frmCtl::CommandButton1_Click(int index) {
    playOption(1, "S1", false);
    // The keypad state decides what a key does to route or section; the labels are then set from
    // it, so they show the state and do not build the text themselves.
    FareRun::pressKey(keypad, index);
    Label2[0]->setText(keypad.route);
    Label2[2]->setText(keypad.section);
}

// Sends the clicked frame to the bottom of the stack, which brings the other one to view. Its
// index is remembered for the settings, and SetCtrlDataInfo calls this again to restore the view.
void frmCtl::Frame1_DblClick(int index) {
    BackEntryFrame = static_cast<int16_t>(index);
    Frame1[static_cast<size_t>(index)]->lower();
}

void frmCtl::Command1_Click(int index) {
    // A run error raised anywhere in routeSet ends as a message here instead of leaving the click
    // handler. Steps done before the error stay done.
    try {
        routeSet(index);
    } catch (const platform::RunError& e) {
        platform::MsgBox(DataIo::failureMessage(e));
    }
}

// Takes over the entered route: reads the entry, loads announcements and fares, clears the
// display, enables the controls and shows the current row. The fares must load before anything on
// the display changes.
void frmCtl::routeSet(int index) {
    const mdlIniIoEx::FolderInfo folders = m_options.folderInfo();
    const QString fareFolder = DataIo::FolderWithSeparator(folders.fareFolder);
    const QString tapeFolder = DataIo::FolderWithSeparator(folders.tapeFolder);
    playOption(0, "S1", false);

    QString sectionText;
    // The lists add their digits one by one, so the text of the previous route must go first.
    run.RouteText.clear();
    if (index != 0) {
        run.RouteText = Label2[0]->text();
        sectionText = Label2[2]->text();
    } else {
        for (QListWidget* list : List2) {
            // A list can have a current row that is not selected, so both are asked. Lists without
            // a selection add nothing: digits 1, none, 5 read as 15.
            if (list->currentItem() != nullptr && list->currentItem()->isSelected()) {
                run.RouteText += list->currentItem()->text();
            }
        }
        for (QListWidget* list : List3) {
            if (list->currentItem() != nullptr && list->currentItem()->isSelected()) {
                sectionText += list->currentItem()->text();
            }
        }
    }
    run.SectionNo = FareRun::sectionFromText(sectionText);
    const QString route = DataIo::RouteNumberText(run.RouteText);

    tape.TapeLoadRoute(grpH_Tape, tapeFolder, route);
    const DataIo::LoadResult load = run.LoadFareFile(fareFolder, route, run.SectionNo);
    // Leaving here keeps the display, the buttons and TicketDate as they were. RouteText and
    // SectionNo hold the new entry by then.
    if (!load.loaded) {
        platform::MsgBox(load.message, platform::vbOKOnly);
        return;
    }

    ChimeiCtl_C2* strip = m_display.ChimeiCtl;
    // The mode is 0 just while the notice for route setting is put on the strip, then returns to
    // what it was.
    SavedTsugiwaMode = strip->TsugiwaMode();
    strip->setTsugiwaMode(0);
    strip->SetChimei(QStringLiteral("系統設定"));
    strip->setTsugiwaMode(SavedTsugiwaMode);

    // Cells are numbered from 1 to kFareCells, so index 0 of Degit is left out here and in the
    // other loops.
    for (int i = 1; i <= FareRun::kFareCells; ++i) {
        m_display.Degit[static_cast<size_t>(i)]->ResetDegit(true);
    }
    // Lets waiting paint events run before the pause, so that the reset digits can be seen during
    // it.
    QCoreApplication::processEvents();
    platform::clock().sleepMs(kLampTestMs);
    for (int i = 1; i <= FareRun::kFareCells; ++i) {
        m_display.Degit[static_cast<size_t>(i)]->setValue(0);
    }

    // From here on a table is loaded, which Command2_Click, Check1_Click and DispData rely on.
    Command2[0]->setEnabled(true);
    Command2[1]->setEnabled(true);
    Check1->setEnabled(true);

    const mdlIniIoEx::SeiriPrevInfo preview = m_options.seiriPrevInfo();
    // Both date settings store today's date at this moment. showTicketPreview later hands it on as
    // the date of the route set, even if the day has changed since.
    if (mdlIniIoEx::isSelected(preview.dateNow) || mdlIniIoEx::isSelected(preview.dateAtRoute)) {
        TicketDate = TicketPreview::ticketDateText(platform::clock().now().date());
    } else {
        TicketDate = preview.fixedDate;
    }
    // CurrentIndex counts from 0 and the rows of FareTable from 1, so index 0 shows row 1.
    DispData(static_cast<int16_t>(run.CurrentIndex + 1));
}

// ---------------------------------------------------------------------------
// Stepping and row display

void frmCtl::Command2_Click(int index) {
    // Index 1 goes forward and 0 goes back. If no step is possible, neither sound nor display
    // changes.
    if (!FareRun::step(run.CurrentIndex, run.RecordCount, index == 1)) {
        return;
    }
    const mdlIniIoEx::SoundInfo sound = m_options.soundInfo();
    // Read after the step, so the sound belongs to the stop being entered, not the one being left.
    const DataIo::FareRow& row = run.FareTable[run.CurrentIndex + 1];
    // The setting counts columns from 0 and the row from 1: a stepColumn of 0 reads Values[1]. A
    // column outside the table counts as value 0 instead of reading past the row.
    const int column = sound.stepColumn + 1;
    const int16_t value = column >= 1 && column <= FareRun::kDataColumns ? row.Values[column] : 0;
    const int soundIndex = FareRun::stepSoundIndex(mdlIniIoEx::isSelected(sound.stepFixed), value);
    // A negative index means that this row has no sound.
    if (soundIndex >= 0) {
        playOption(soundIndex, "S2", mdlIniIoEx::isSelected(sound.stepSync));
    }
    DispData(static_cast<int16_t>(run.CurrentIndex + 1));
}

// Shows row n, counted from 1, on digits, ticket preview and name strip. It changes neither run
// nor the buttons, so it can be called again to redraw, as Check1_Click does.
void frmCtl::DispData(int16_t n) {
    // Rows outside the table are ignored, which also protects the array access below.
    if (n < 1 || n > DataIo::kFareRows) {
        return;
    }
    const DataIo::FareRow& source = run.FareTable[n];
    FareRun::RowData row;
    row.ticketNo = source.TicketNo;
    for (int i = 1; i <= FareRun::kDataColumns; ++i) {
        // The table counts its columns from 1 and RowData from 0, so Values[1] becomes values[0].
        row.values[static_cast<size_t>(i - 1)] = source.Values[i];
    }
    const FareRun::InfoDigits info = FareRun::infoDigits(m_options.degitInfo());
    // FareRun works out which cells get which values; this loop merely carries them out. The
    // late-night box counts at the moment of drawing, so a change shows with the next row drawn.
    for (const FareRun::CellWrite& w : FareRun::rowCellWrites(
             row, n, run.SectionNo, run.RouteText, Check2->checkState() == Qt::Checked, info)) {
        m_display.Degit[static_cast<size_t>(w.cell)]->setValue(w.value);
    }

    showTicketPreview(n);
    QCoreApplication::processEvents();

    ChimeiCtl_C2* strip = m_display.ChimeiCtl;
    const QString name = source.StopName;
    const int tsugiwa = m_options.chimeiInfo().tsugiwaMode;
    // The order of the two calls differs on purpose: the first row's name is set under mode 0 and
    // the chosen mode comes after it, while later rows have the mode in place before their name.
    if (n < 2) {
        strip->setTsugiwaMode(0);
        strip->SetChimei(name);
        strip->setTsugiwaMode(tsugiwa);
    } else {
        strip->setTsugiwaMode(tsugiwa);
        strip->SetChimei(name);
    }
}

void frmCtl::showTicketPreview(int16_t n) {
    const mdlIniIoEx::SeiriPrevInfo preview = m_options.seiriPrevInfo();
    const QDateTime now = platform::clock().now();
    // If both date switches are on, the current date wins over the date of the route set; with
    // neither on, the fixed date is used.
    const TicketPreview::DateChoice choice =
        mdlIniIoEx::isSelected(preview.dateNow)       ? TicketPreview::DateChoice::Now
        : mdlIniIoEx::isSelected(preview.dateAtRoute) ? TicketPreview::DateChoice::AtRouteSet
                                                      : TicketPreview::DateChoice::Fixed;
    const QString date = TicketPreview::dateText(choice, now, TicketDate, preview.fixedDate);
    // Cleared before the switch is tested, so turning the preview off leaves an empty box and not
    // the last ticket.
    picSeirikenPrev->clearPicture();
    if (!mdlIniIoEx::isChecked(preview.usePreview)) {
        return;
    }
    const DataIo::FareRow& row = run.FareTable[n];
    // The ticket is drawn into the box's bitmap, which a widget does not notice by itself; the
    // update afterwards puts it on the screen.
    companion().KD4_DrawSeiriken(preview.pluginFile, picSeirikenPrev->bitmap(), row.StopName, date,
                                 TicketPreview::timeText(now), FareRun::routeNumber(run.RouteText),
                                 row.TicketNo, n, static_cast<int16_t>(Combo1->currentIndex()));
    picSeirikenPrev->update();
}

// Opens or closes the preview by changing the window's width, and keeps the window on the screen
// while doing so. It runs on every change of Check4, by the operator or by SetCtrlDataInfo.
void frmCtl::Check4_Click() {
    const bool open = Check4->isChecked();
    // A click by the operator replaces a restored value of 2 with a plain on or off; during a
    // restore the mark is left for SetCtrlDataInfo to set.
    if (!m_restoring) {
        m_previewGrayed = false;
    }
    setFixedWidth(platform::layoutPixels(open ? kWideWidthTwips : kNarrowWidthTwips));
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
        // Measured after widening. With the screen ending at 1919 and the window at 2040, it moves
        // left by 121. With just 50 pixels free on the left it moves 50, and with no overflow the
        // clamp gives 0.
        m_previewShiftPx = std::clamp(overflow, 0, std::max(room, 0));
        move(x() - m_previewShiftPx, y());
    }
    Check4->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
    Check4->setToolTip(open ? QStringLiteral("整理券プレビューを隠します")
                            : QStringLiteral("整理券プレビューを開きます"));
}

void frmCtl::picSeirikenPrev_MouseDown(Qt::MouseButton button, const QPoint& globalPos) {
    if (button == Qt::RightButton) {
        MnuHide->popup(globalPos);
    }
}

void frmCtl::MnuHideCopy_Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picSeirikenPrev->bitmap());
}

// Checked, it empties the display and locks the controls that would write to it; released, it
// unlocks them and redraws the row. run is untouched, so the route and position are still there
// afterwards.
void frmCtl::Check1_Click() {
    Form1* display = &m_display;
    if (Check1->isChecked()) {
        display->ChimeiCtl->SetChimei(QString());
        for (int i = 1; i <= FareRun::kFareCells; ++i) {
            display->Degit[static_cast<size_t>(i)]->ResetDegit(false);
        }
        // The clock's timer stops as its digits are emptied, and starts again below if the clock
        // is visible.
        display->Timer1->stop();
        for (H_Degit* clock : display->TimeDegit) {
            clock->setValue(QString());
        }
        // The backlight buttons in Frame2 are not locked, so the light can still be switched while
        // the display is blank.
        Frame1[0]->setEnabled(false);
        Frame1[1]->setEnabled(false);
        Command2[0]->setEnabled(false);
        Command2[1]->setEnabled(false);
        grpH_Tape->setEnabled(false);
        Frame6->setEnabled(false);
        return;
    }
    Frame1[0]->setEnabled(true);
    Frame1[1]->setEnabled(true);
    Command2[0]->setEnabled(true);
    Command2[1]->setEnabled(true);
    Frame6->setEnabled(true);
    // A display without a visible clock keeps its timer stopped.
    if (display->TimeDegit[0]->isVisible()) {
        display->Timer1->start();
    }
    // The announcement buttons come back only if speech can be used, unlike the other controls,
    // which come back in each case.
    grpH_Tape->setEnabled(tape.SpeechAvailable() != 0);
    // The digits and the name were emptied, so the current row has to be written anew.
    DispData(static_cast<int16_t>(run.CurrentIndex + 1));
}

// ---------------------------------------------------------------------------
// Announcement buttons

namespace {

/// The four buttons of grpH_Tape, a 2 x 2 grid below the frame's caption
/// (positions in the frame).
struct TapeButtonRow {
    PanelButton* frmCtl::*button;
    const char* name;
    const char* caption;
    int x, y;
};
constexpr int kTapeButtonW = 38;
constexpr int kTapeButtonH = 30;
const TapeButtonRow kTapeButtons[] = {
    {&frmCtl::cmdTapeBack, "cmdTapeBack", "戻し", 4, 16},
    {&frmCtl::cmdTapeNext, "cmdTapeNext", "送り", 44, 16},
    {&frmCtl::cmdTapeStop, "cmdTapeStop", "■", 4, 50},
    {&frmCtl::cmdTapeSet, "cmdTapeSet", "調整", 44, 50},
};

} // namespace

void frmCtl::createTapeButtons() {
    for (const TapeButtonRow& row : kTapeButtons) {
        // Captions hold Japanese text and are read as UTF-8; the object names are plain ASCII.
        auto* b = new PanelButton(QString::fromUtf8(row.caption), grpH_Tape);
        b->setObjectName(QLatin1String(row.name));
        b->setGeometry(row.x, row.y, kTapeButtonW, kTapeButtonH);
        b->setFont(panelFont(fonts::kPGothic, 9));
        // Usable only once a route's announcements have been loaded.
        b->setEnabled(false);
        // Stores the button in the field named by the row; connectTapeButtons needs all four
        // filled.
        this->*row.button = b;
    }
}

void frmCtl::connectTapeButtons() {
    connect(cmdTapeBack, &QPushButton::clicked, this, [this] { cmdTapeBack_Click(); });
    connect(cmdTapeNext, &QPushButton::clicked, this, [this] { cmdTapeNext_Click(); });
    connect(cmdTapeStop, &QPushButton::clicked, this, [this] { cmdTapeStop_Click(); });
    connect(cmdTapeSet, &QPushButton::clicked, this, [this] { cmdTapeSet_Click(); });
}

// Moves the announcements on by one entry. If the entry reached carries step flag 1, the fare row
// steps forward too, with the same sound and limits as the step button.
void frmCtl::cmdTapeNext_Click() {
    tape.TapeNext();
    // The entry current after the move decides, also when the move stopped
    // at the last one.
    if (tape.TapeStepFlag(tape.TapeIndex()) == 1) {
        Command2_Click(1);
    }
}

void frmCtl::cmdTapeBack_Click() {
    tape.TapeBack();
    // The flag is read after the move back, so it is the entry arrived at that decides, as with
    // the forward button.
    if (tape.TapeStepFlag(tape.TapeIndex()) == 1) {
        Command2_Click(0);
    }
}

void frmCtl::cmdTapeStop_Click() {
    tape.TapeStop();
}

void frmCtl::cmdTapeSet_Click() {
    tape.TapeAdjust();
}

// ---------------------------------------------------------------------------
// Backlight

void frmCtl::Option4_Click(int16_t index) {
    Form1* display = &m_display;
    // The index is used on imgRes and in the backlight choice, so other values end here.
    if (index < 0 || index > 2) {
        return;
    }
    const mdlIniIoEx::PanelInfo panel = m_options.panelInfo();
    const size_t i = static_cast<size_t>(index);
    const platform::OleColor labelColour = BacklightChoice::labelColour(panel, index);
    // A value means that the settings name a picture of the user's for this state; without one the
    // built-in picture of the same index is shown.
    if (const std::optional<QString> picture = BacklightChoice::userPicture(panel, index)) {
        // A missing file keeps the panel as it is and says nothing; a file
        // that cannot be used is told, and the panel stays as well.
        const QString& path = *picture;
        if (ApiLib::FileExists(path) != 0) {
            const Backlight::PictureLoad load = Backlight::loadPanelPicture(path);
            // The error number decides whether the image may be used; 0 means that it was loaded.
            // It is then fitted to the display's present size.
            if (load.errorNumber != 0) {
                platform::MsgBox(Backlight::errorText(load.errorNumber),
                                 platform::vbOKOnly + platform::vbCritical, Backlight::kErrorTitle);
            } else {
                display->setPicture(
                    QPixmap::fromImage(Backlight::onPanel(load.image, display->size())));
            }
        }
    } else {
        display->setPicture(display->imgRes[i]);
    }
    // The label colour follows the chosen state in each case, also when the user's picture was
    // missing or could not be loaded.
    Backlight::setLabelColour(*display, labelColour);
}

// ---------------------------------------------------------------------------
// Scroll settings, settings, version

int16_t frmCtl::backlightState() const {
    // Returns the index of the checked button, 0 to 2 in the order OFF, ON1, ON2, or -1 if none is
    // checked.
    for (size_t i = 0; i < Option4.size(); ++i) {
        if (Option4[i]->isChecked()) {
            return static_cast<int16_t>(i);
        }
    }
    return -1;
}

void frmCtl::HScroll1_Change(int index) {
    Label1[static_cast<size_t>(index)]->setText(
        QString::number(HScroll1[static_cast<size_t>(index)]->value()));
    ChimeiCtl_C2* strip = m_display.ChimeiCtl;
    // Both values go to the strip whichever bar moved, so the two settings stay in step with the
    // bars.
    strip->setSpeed(HScroll1[0]->value());
    strip->setScrollStartWait(HScroll1[1]->value());
}

void frmCtl::Command4_Click() {
    // Both windows are locked while the options are edited, so no route or row can change under
    // the dialog.
    m_display.setEnabled(false);
    setEnabled(false);
    m_options.edit();
    m_display.setEnabled(true);
    setEnabled(true);
    // The name is emptied and set again, so the strip starts afresh after the settings may have
    // changed. The lower bound of 1 keeps a CurrentIndex of -1 from picking row 0.
    m_display.ChimeiCtl->SetChimei(QString());
    m_display.ChimeiCtl->SetChimei(run.FareTable[std::max<int>(run.CurrentIndex + 1, 1)].StopName);
}

QString frmCtl::versionText() {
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

void frmCtl::Command8_Click() {
    m_display.setEnabled(false);
    // The display is locked just for the time of this call; the panel is handed over as the
    // parent.
    companion().Call_dlg110(this, 1, versionText());
    m_display.setEnabled(true);
}

// ---------------------------------------------------------------------------
// Closing

void frmCtl::reject() {
    // Escape would hide a dialog; the control panel closes only on a close
    // request, through the confirmation, so Escape does nothing here.
}

// Asks for confirmation and then shuts the program down step by step. The event is ignored on each
// path, so Qt does not hide the window; the program ends through onShutdown or exit.
void frmCtl::closeEvent(QCloseEvent* event) {
    // After "はい" the program is ending: a request still on its way asks
    // nothing more.
    if (m_shutDown) {
        event->ignore();
        return;
    }
    if (platform::MsgBox(QStringLiteral("ミモザを終了しますか？"),
                         platform::vbYesNo + platform::vbQuestion,
                         QStringLiteral("ミモザの終了確認")) != platform::vbYes) {
        event->ignore();
        return;
    }
    event->ignore(); // the program ends below; the window itself stays until then
    // Set before the steps below, so that a close request arriving during them returns at once
    // instead of running them twice.
    m_shutDown = true;
    m_display.ChimeiCtl->SetChimei(QString());
    m_display.DeleteRgn();
    for (PanelButton* key : CommandButton1) {
        key->clearMask();
    }
    // Sounds are closed and speech is released before the settings are saved and the program is
    // told to end.
    mdlSndAPI::SndCloseAll();
    ApiLib::ReleaseSpeech(tape);
    // Both callbacks may be empty: without saveSettings nothing is saved here, and without
    // onShutdown the event loop is left with code 0.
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

void frmCtl::GetCtrlDataInfo() {
    // Fills the shared settings buffer from the widgets. It writes to memory alone; putting the
    // buffer into the file is left to others.
    mdlIniIoEx::CtrlDataInfo& r = mdlIniIoEx::buffer().ctrlDataInfo;
    r.backEntryFrame = BackEntryFrame;
    r.scrollSpeed = HScroll1[0]->value();
    r.scrollInterval = HScroll1[1]->value();
    r.lateNight = static_cast<mdlIniIoEx::Check>(optctl::checkValue(Check2));
    // A restored 2 (pressed, as the platform's grayed state shows) is kept
    // until the operator presses the button.
    r.previewOpen = !Check4->isChecked() ? 0 : m_previewGrayed ? kCheckGrayed : 1;
    // The place is stored in twips and turned back into pixels by SetCtrlDataInfo.
    r.left = platform::toTwips(x());
    r.top = platform::toTwips(y());
}

// Applies the buffer to the widgets in a fixed order: place, scroll bars, preview, late-night box,
// entry frame. A value that does not fit throws, and what was applied before it stays.
void frmCtl::SetCtrlDataInfo() {
    const mdlIniIoEx::CtrlDataInfo& r = mdlIniIoEx::buffer().ctrlDataInfo;
    move(platform::toPixels(r.left), y());
    move(x(), platform::toPixels(r.top));

    // Each value passes through a 16-bit number, then the bar takes it only
    // inside its range; setting it runs the Change handler like a drag would.
    const int32_t scroll[] = {r.scrollSpeed, r.scrollInterval};
    for (size_t i = 0; i < HScroll1.size(); ++i) {
        // The two checks raise different errors: a speed of 40000 does not fit 16 bits and is an
        // overflow, while 2500 fits but lies outside the bar's range of 1 to 2000.
        if (scroll[i] < INT16_MIN || scroll[i] > INT16_MAX) {
            throw mdlIniIoEx::SettingsError(platform::err::kOverflow, HScroll1[i]->objectName());
        }
        QScrollBar* bar = HScroll1[i];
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
        throw optctl::ControlValueError(Check4->objectName(), QString::number(r.previewOpen));
    }
    // Clicking only when the state differs matters, because a click toggles: on a button already
    // in the wanted state it would undo it.
    if (Check4->isChecked() != (r.previewOpen != 0)) {
        // The flag tells Check4_Click, which runs inside click(), to leave the window where it was
        // just placed.
        m_restoring = true;
        Check4->click();
        m_restoring = false;
    }
    // Set after the click and also when no click was needed, so GetCtrlDataInfo writes a stored 2
    // back as 2.
    m_previewGrayed = r.previewOpen == kCheckGrayed;
    optctl::setCheckValue(Check2, r.lateNight);

    // The stored number becomes an index into Frame1, so it is checked before Frame1_DblClick uses
    // it; valid values are 0 and 1.
    if (BackEntryFrame < 0 || BackEntryFrame >= static_cast<int>(Frame1.size())) {
        throw mdlIniIoEx::SettingsError(platform::err::kNoSuchElement,
                                        QStringLiteral("Frame1(%1)").arg(BackEntryFrame));
    }
    Frame1_DblClick(BackEntryFrame);
}
