/*
 * Answers the program's message boxes in one of three ways. MsgBox fills in the title, then tries
 * an installed handler, then the mode in which nobody waits, and shows a real box when neither
 * applies. The handler and the mode with its count are static state, shared by all callers and
 * without a lock. The real box and the unattended answer both use closedAnswer, so a box closed
 * without a button gives the same result either way.
 */
#include "ui/common/MsgBox.h"

#include "core/platform/BoxText.h"
#include "ui/common/FormZoom.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

MsgBoxHandler& handler() {
    static MsgBoxHandler h;
    return h;
}

struct Unattended {
    bool on = false;
    int count = 0;
};

Unattended& unattended() {
    static Unattended u;
    return u;
}

/// What a box gives when it is closed without a button: its cancel, its No
/// without one, or its only button.
int closedAnswer(int style) {
    // The low three bits hold the button set. A style of 292 is 4 + 32 + 256: vbYesNo, the
    // question icon and the second button as default, so closing it gives vbNo.
    switch (style & 0x7) {
    case vbOKCancel:
    case vbYesNoCancel:
        return vbCancel;
    case vbYesNo:
        return vbNo;
    default:
        return vbOK;
    }
}

QMessageBox::Icon iconOf(int style) {
    // The icon is compared as a whole value, not bit by bit: vbExclamation, 48, contains the bits
    // of both vbCritical and vbQuestion.
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

/// A box wraps its text itself, anywhere in a Japanese word, once a line is
/// wider than the smaller of half the screen and this.
constexpr int kBoxWrapWidthPx = 500;
/// Room the icon and the margins take beside the text.
constexpr int kBesideTextPx = 120;

} // namespace

int boxTextWidth(int screenWidth, int zoom) {
    // On a screen 1920 wide, zoom 1 gives min(960, 500) - 120 = 380. At zoom 2 half the screen is
    // the smaller: min(960, 1000) - 240 = 720.
    return std::min(screenWidth / 2, kBoxWrapWidthPx * zoom) - kBesideTextPx * zoom;
}

namespace {

int showReal(const MsgBoxCall& call) {
    QMessageBox box(iconOf(call.style), call.title, QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Broken at word boundaries into lines narrow enough that the box never
    // breaks them again.
    const int screenWidth = box.screen()->availableGeometry().width();
    // Without this Qt guesses the format, and a prompt that looks like markup would be drawn as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(
        boxLines(call.prompt, box.fontMetrics(), boxTextWidth(screenWidth, zoom::current())));
    struct Choice {
        QString text;
        int result;
        QMessageBox::ButtonRole role;
    };
    // The order matters twice: position 1 is the button vbDefaultButton2 selects, and the position
    // links a pressed button to its result below.
    std::vector<Choice> choices;
    switch (call.style & 0x7) {
    case vbOKCancel:
        choices = {{QStringLiteral("OK"), vbOK, QMessageBox::AcceptRole},
                   {QStringLiteral("キャンセル"), vbCancel, QMessageBox::RejectRole}};
        break;
    case vbYesNoCancel:
        choices = {{QStringLiteral("はい(&Y)"), vbYes, QMessageBox::YesRole},
                   {QStringLiteral("いいえ(&N)"), vbNo, QMessageBox::NoRole},
                   {QStringLiteral("キャンセル"), vbCancel, QMessageBox::RejectRole}};
        break;
    case vbYesNo:
        choices = {{QStringLiteral("はい(&Y)"), vbYes, QMessageBox::YesRole},
                   {QStringLiteral("いいえ(&N)"), vbNo, QMessageBox::NoRole}};
        break;
    default:
        choices = {{QStringLiteral("OK"), vbOK, QMessageBox::AcceptRole}};
        break;
    }
    std::vector<QPushButton*> buttons;
    for (const Choice& c : choices) {
        buttons.push_back(box.addButton(c.text, c.role));
    }
    const size_t defaultIndex = (call.style & vbDefaultButton2) != 0 ? 1 : 0;
    // A box with a single button has no second one, so the default flag is then ignored.
    if (defaultIndex < buttons.size()) {
        box.setDefaultButton(buttons[defaultIndex]);
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return choices[i].result;
        }
    }
    // Reached when the box ended without one of these buttons being reported as clicked.
    return closedAnswer(call.style);
}

} // namespace

int MsgBox(const QString& prompt, int style, const QString& title) {
    MsgBoxCall call{prompt, style, title.isEmpty() ? kAppTitle : title};
    // Asked before the unattended mode, so a call answered by a handler is neither written out nor
    // counted.
    if (handler()) {
        return handler()(call);
    }
    if (unattended().on) {
        tellNobodyWaits(call.title, call.prompt);
        return closedAnswer(call.style);
    }
    return showReal(call);
}

void setMsgBoxHandler(MsgBoxHandler h) {
    handler() = std::move(h);
}

void setNobodyWaits(bool on) {
    // Each call starts the count again at 0, also one that turns the mode off, so
    // unansweredCount() has to be read before that.
    unattended() = {on, 0};
}

bool nobodyWaits() {
    return unattended().on;
}

void tellNobodyWaits(const QString& title, const QString& text) {
    // The mode is not checked here; MsgBox does so before calling, and other callers have
    // nobodyWaits() for it.
    ++unattended().count;
    QString line = title + QStringLiteral(": ") + text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    // Flushed at once, so the line is out even if the run ends abruptly afterwards.
    std::fflush(stderr);
}

int unansweredCount() {
    return unattended().count;
}

} // namespace platform
