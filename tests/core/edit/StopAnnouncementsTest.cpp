#include "core/edit/StopAnnouncements.h"

#include "core/edit/EditFixtures.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Announcements::TapeEntry;
using RouteEdit::StopAnnouncements;

/// A list written as "text" for a plain line and "text^" for a stepping one.
std::vector<TapeEntry> list(const QStringList& lines) {
    std::vector<TapeEntry> out;
    for (QString line : lines) {
        const bool steps = line.endsWith(QLatin1Char('^'));
        line.chop(steps ? 1 : 0);
        out.push_back(TapeEntry{line, static_cast<int16_t>(steps ? 1 : 0), 2});
    }
    return out;
}

QStringList shown(const std::vector<TapeEntry>& entries) {
    QStringList out;
    for (const TapeEntry& e : entries) {
        out << e.SpeakText + (e.StepFlag == 1 ? QStringLiteral("^") : QString());
    }
    return out;
}

// Run from the first stop, the k-th stepping line brings the display to row
// k + 1; the plain lines before the first are the opening, at row 1.
TEST(StopAnnouncements, EachLineIsSpokenAtTheStopItStepsTo) {
    const Announcements::TapeRead sample =
        Announcements::ReadTapeText(readFile(QStringLiteral(FARE417_SAMPLES "/0tp.csv")));
    ASSERT_EQ(sample.entries.size(), 10u);
    const StopAnnouncements lines(sample.entries);
    EXPECT_EQ(lines.lastRow(), 10);
    EXPECT_EQ(lines.rowOf(0), 1);
    EXPECT_EQ(lines.rowOf(1), 2);
    EXPECT_EQ(lines.rowOf(9), 10);
    EXPECT_EQ(lines.lineOf(1), 0);
    EXPECT_EQ(lines.lineOf(7), 6);
    EXPECT_EQ(lines.lineOf(11), -1);

    // Plain lines stay with the stop before them; a flag other than 1 does
    // not step; no opening.
    std::vector<TapeEntry> entries = list({"A2^", "a", "A3^", "b"});
    entries[1].StepFlag = 2;
    const StopAnnouncements odd(entries);
    EXPECT_EQ(odd.lineOf(1), -1);
    EXPECT_EQ(odd.firstOf(2), 0);
    EXPECT_EQ(odd.countOf(2), 2);
    EXPECT_EQ(odd.rowOf(3), 3);
    EXPECT_EQ(odd.lastRow(), 3);
    EXPECT_EQ(StopAnnouncements({}).lastRow(), 0);
}

struct ReorderCase {
    const char* what;
    QStringList before;
    int stops;
    RouteEdit::StopOrder order;
    QStringList after;
};

// The lines stay with the stops they are spoken at.
TEST(StopAnnouncements, LinesGoWithTheirStops) {
    using RouteEdit::insertionOrder;
    using RouteEdit::moveOrder;
    using RouteEdit::removalOrder;
    const QStringList full = {"open", "A2^", "a2", "A3^", "A4^"};
    const ReorderCase cases[] = {
        {"insert between", full, 4, insertionOrder(4, 3), {"open", "A2^", "a2", "^", "A3^", "A4^"}},
        {"insert at the end",
         full,
         4,
         insertionOrder(4, 5),
         {"open", "A2^", "a2", "A3^", "A4^", "^"}},
        {"insert first: the opening stays first",
         full,
         4,
         insertionOrder(4, 1),
         {"open", "^", "A2^", "a2", "A3^", "A4^"}},
        {"remove one", full, 4, removalOrder(4, 3), {"open", "A2^", "a2", "A4^"}},
        {"remove the first: the next one's line no longer steps",
         full,
         4,
         removalOrder(4, 1),
         {"open", "A2", "a2", "A3^", "A4^"}},
        {"move down", full, 4, moveOrder(4, 2, 3), {"open", "A3^", "A2^", "a2", "A4^"}},
        {"last to first", full, 4, moveOrder(4, 4, 1), {"open", "A4", "^", "A2^", "a2", "A3^"}},
        {"first to last", full, 4, moveOrder(4, 1, 4), {"open", "A2", "a2", "A3^", "A4^", "^"}},
        {"a list of the first stops only: no line past it",
         {"open", "A2^"},
         4,
         insertionOrder(4, 4),
         {"open", "A2^"}},
        {"a new stop right after the list's end gets one",
         {"open", "A2^"},
         4,
         insertionOrder(4, 3),
         {"open", "A2^", "^"}},
        {"lines past the last stop stay at the end",
         {"open", "A2^", "X^", "Y^"},
         2,
         removalOrder(2, 2),
         {"open", "X^", "Y^"}},
        {"an empty list stays empty", {}, 4, insertionOrder(4, 2), {}},
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TapeEntry> out =
            RouteEdit::reorderAnnouncements(list(c.before), c.stops, c.order);
        EXPECT_EQ(shown(out), c.after);
        // New lines are silent; the old ones keep their sound flag.
        for (const TapeEntry& e : out) {
            EXPECT_EQ(e.SoundFlag, e.SpeakText.isEmpty() ? 0 : 2);
        }
    }
}

} // namespace
