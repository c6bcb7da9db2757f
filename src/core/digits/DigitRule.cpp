#include "core/digits/DigitRule.h"
#include "core/platform/Variant.h"

#include <QMetaType>
#include <cmath>

namespace DigitRule {

namespace {

using platform::isNumberType;

bool textNumber(const QString& text, double& out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return false;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        return false;
    }
    out = d;
    return true;
}

/// The number a value reads as, if it reads as one.
bool numberOf(const QVariant& v, double& out) {
    if (isNumberType(v)) {
        out = v.toDouble();
        return true;
    }
    if (v.metaType().id() == QMetaType::QString) {
        return textNumber(v.toString(), out);
    }
    return false;
}

bool isEmptyText(const QVariant& v) {
    // A value never set reads as the empty text, as an empty variant does.
    return !v.isValid() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
}

QString numberText(double d) {
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        return QString::number(static_cast<long long>(d));
    }
    return QString::number(d, 'g', 15);
}

/// The number with at least digits digits, leading zeros filling up; a
/// fraction is rounded half away from zero, since no caller sets one.
QString zeroFilled(double d, int digits) {
    const long long n = std::llround(d);
    QString body = QString::number(n < 0 ? -n : n);
    if (body.size() < digits) {
        body.prepend(QString(digits - body.size(), QLatin1Char('0')));
    }
    return n < 0 ? QLatin1Char('-') + body : body;
}

} // namespace

bool isNumeric(const QVariant& value) {
    double d = 0;
    return numberOf(value, d);
}

QString valueText(const QVariant& value) {
    if (isNumberType(value)) {
        return numberText(value.toDouble());
    }
    return value.isValid() ? value.toString() : QString();
}

QString shownText(const QVariant& value, const Rules& rules) {
    QVariant copy = value;
    double number = 0;
    const bool numeric = numberOf(copy, number);
    const bool isZero = numeric && number == 0;
    const bool isMinusOne = numeric && number == -1;
    const bool empty = isEmptyText(copy);
    const QVariant zero(0);
    const QVariant blank{QString()};

    switch (rules.zeroMode) {
    case ZeroBlank:
        if (isZero) {
            copy = blank;
        }
        break;
    case ZeroAndEmptyShown:
        if (isZero || empty) {
            copy = zero;
        }
        break;
    case MinusOneShownZero:
        if (isZero) {
            copy = blank;
        } else if (isMinusOne) {
            copy = zero;
        }
        break;
    case AllShownAsZero:
        if (isZero || isMinusOne || empty) {
            copy = zero;
        }
        break;
    default:
        break;
    }

    QString text;
    // A negative fill has no meaning; it is treated as no fill.
    if (rules.fillZero > 0 && numberOf(copy, number)) {
        text = zeroFilled(number, rules.fillZero);
    } else {
        text = valueText(copy);
    }
    if (rules.shift > 0) {
        text.append(QString(rules.shift, QLatin1Char(' ')));
    }
    if (rules.keta <= 0) {
        return QString();
    }
    return text.right(rules.keta);
}

} // namespace DigitRule
