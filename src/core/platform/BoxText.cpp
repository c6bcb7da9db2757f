#include "core/platform/BoxText.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

/// Characters after which a line may end. Latin stops and commas end a word
/// only with the space after them ("417.in4" is one word).
const QString kBreakAfter = QStringLiteral("。、，．！？：；）」』】〕)]/\\");

bool breaksAfter(QChar c) {
    return c.isSpace() || kBreakAfter.contains(c);
}

QStringList breakLine(const QString& line, const QFontMetrics& metrics, int width) {
    QStringList lines;
    qsizetype start = 0;
    while (start < line.size()) {
        const QStringView rest = QStringView(line).mid(start);
        if (metrics.horizontalAdvance(rest.toString()) <= width) {
            lines << rest.toString();
            break;
        }
        // The last place that still fits, else the first place at all.
        qsizetype cut = -1;
        for (qsizetype i = start + 1; i < line.size(); ++i) {
            if (!breaksAfter(line[i - 1]) || line[i].isSpace()) {
                continue;
            }
            const bool fits = metrics.horizontalAdvance(line.mid(start, i - start)) <= width;
            if (fits || cut < 0) {
                cut = i;
            }
            if (!fits) {
                break;
            }
        }
        if (cut < 0) {
            lines << rest.toString();
            break;
        }
        lines << line.mid(start, cut - start);
        start = cut;
    }
    return lines;
}

} // namespace

QString boxLines(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList out;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (line.isEmpty()) {
            out << line;
            continue;
        }
        out << breakLine(line, metrics, width);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace platform
