/*
 * Writes the ticket-number labels of a display window and sets its panel picture. seiriPlan turns
 * a mode into a font and captions without touching a window; numberTicketLabels then applies that
 * plan label by label. A missing label throws a RunError, which numberTicketLabels catches and
 * shows in an error box. applyModelDefaults uses the same path with mode 0.
 */
#include "ui/display/Model417.h"

#include "core/platform/Fonts.h"
#include "core/platform/OleColor.h"
#include "core/platform/RunError.h"
#include "core/unit/UnitModel.h"
#include "ui/common/MsgBox.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"

#include <QLabel>

namespace Model417 {

namespace {

constexpr int kFareCells = kModel417.fareCells;

/// A failure inside a routine, with the platform's number and description.
/// The platform's "object not set" failure: a window or control that is not
/// there.
platform::RunError objectMissing() {
    return platform::RunError(platform::err::kObjectNotSet);
}

// Moves ASCII into the full-width block: "0" is 0x30 and becomes 0xFF10. The space does not fit
// this pattern and has a code of its own.
constexpr char16_t kFullWidthOffset = 0xFEE0;
constexpr char16_t kIdeographicSpace = 0x3000;

// Modes come in pairs that share a word. Any other mode gives an empty string, so modes 10 and 11
// blank label 1.
QString label1Word(int16_t mode) {
    switch (mode) {
    case 2:
    case 3:
        return QStringLiteral("な し");
    case 4:
    case 5:
        return QStringLiteral("無 券");
    case 6:
    case 7:
        return QStringLiteral("券なし");
    case 8:
    case 9:
        return QStringLiteral("券無し");
    default:
        return QString();
    }
}

QLabel* labelOf(DisplayWindow& form, int n) {
    QLabel* label = form.ticketLabels[static_cast<size_t>(n)];
    if (label == nullptr) {
        throw objectMissing();
    }
    return label;
}

} // namespace

QString toWide(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            c = QChar(kIdeographicSpace);
        } else if (u > u' ' && u < 0x7F) {
            c = QChar(static_cast<char16_t>(u + kFullWidthOffset));
        }
    }
    return out;
}

QString seiriNumberText(int number, bool zeroFill) {
    constexpr int kFilledDigits = 2;
    // The 2 is a minimum width: 7 gives 07, 12 stays 12 and 100 keeps three digits.
    const QString digits =
        zeroFill ? QStringLiteral("%1").arg(number, kFilledDigits, 10, QLatin1Char('0'))
                 : QString::number(number);
    return toWide(digits);
}

SeiriPlan seiriPlan(int16_t mode, int16_t zeroFill) {
    SeiriPlan plan;
    const bool fill = zeroFill != 0;
    if (mode < 2) {
        plan.label1Font = fonts::kNumC1;
    } else {
        plan.label1Font = fonts::kPGothic;
        plan.captions[1] = label1Word(mode);
    }
    // A mode outside 0..11 leaves the number captions unset, so those labels keep their text. From
    // 12 up label 1 is still blanked, because its empty caption was set above.
    if (mode < 0 || mode >= kSeiriModeCount) {
        return plan;
    }
    if (mode == 0 || mode == 1) {
        const int offset = mode == 0 ? 0 : -1;
        for (int i = 1; i <= kFareCells; ++i) {
            plan.captions[static_cast<size_t>(i)] = seiriNumberText(i + offset, fill);
        }
        return plan;
    }
    // Label 1 holds the word; the even modes count the others from 1, the
    // odd ones from 2.
    const int offset = mode % 2 == 0 ? -1 : 0;
    // In mode 4 label 2 reads 1 and label 3 reads 2; in mode 5 they read 2 and 3.
    for (int i = 2; i <= kFareCells; ++i) {
        plan.captions[static_cast<size_t>(i)] = seiriNumberText(i + offset, fill);
    }
    return plan;
}

QString seiriErrorText(int32_t number, const QString& description) {
    const QString breaks = QStringLiteral("\r\n\r\n");
    return QStringLiteral("エラーです！") + breaks + QStringLiteral("コード：") +
           QString::number(number) + breaks + QStringLiteral("内容：") + description + breaks +
           QStringLiteral("モジュール：IniIO-SeirikenNumSet( )");
}

void numberTicketLabels(DisplayWindow& form, int16_t mode, int16_t zeroFill) {
    try {
        const SeiriPlan plan = seiriPlan(mode, zeroFill);
        // Fetched before anything is written, so a missing label 1 changes nothing. Copying its
        // font keeps size and weight.
        QLabel* first = labelOf(form, 1);
        QFont font = first->font();
        font.setFamily(fonts::face(plan.label1Font));
        first->setFont(font);
        for (int n = 1; n <= kFareCells; ++n) {
            const std::optional<QString>& caption = plan.captions[static_cast<size_t>(n)];
            // An empty caption is still written and clears the label; nullopt skips it.
            if (caption) {
                labelOf(form, n)->setText(*caption);
            }
        }
    } catch (const platform::RunError& e) {
        platform::MsgBox(seiriErrorText(e.number(), e.description()), platform::vbCritical,
                         kSeiriErrorTitle);
    }
}

void applyModelDefaults(DisplayWindow& form) {
    numberTicketLabels(form, 0, 0);
    // This model shows one picture for all three backlight states.
    form.setPicture(form.panelPictures[0]);
    form.panelPictures[1] = form.panelPictures[0];
    form.panelPictures[2] = form.panelPictures[0];
}

} // namespace Model417
