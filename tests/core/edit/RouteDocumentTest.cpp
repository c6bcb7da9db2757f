#include "core/edit/RouteDocument.h"

#include "core/edit/EditFixtures.h"
#include "core/route/FareCheck.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Announcements::TapeEntry;
using RouteEdit::EditResult;
using RouteEdit::RouteDocument;

/// The document holding route, as if just opened: nothing to undo, clean.
void load(RouteDocument& doc, const RouteData::Route& route) {
    ASSERT_TRUE(doc.replaceRoute(route, QStringLiteral("test")));
    doc.undoStack()->clear();
    ASSERT_FALSE(doc.isModified());
}

RouteData::Route withList(RouteData::Route route) {
    route.announcements.push_back(TapeEntry{QStringLiteral("ご乗車ありがとうございます"), 0, 1});
    for (int r = 2; r <= route.stopCount(); ++r) {
        route.announcements.push_back(
            TapeEntry{QStringLiteral("次は、S%1です").arg(r), 1, static_cast<int16_t>(2)});
    }
    return route;
}

struct Step {
    const char* what;
    std::function<EditResult(RouteDocument&)> edit;
};

// Every kind of change, one after another; undone one by one each gives
// back exactly the route before it, and redone the route after it.
TEST(RouteDocument, UndoAndRedoGiveBackEveryRouteExactly) {
    RouteDocument doc;
    load(doc, withList(markedRoute(12)));
    const Step steps[] = {
        {"insert", [](RouteDocument& d) { return d.insertStop(4, QStringLiteral("新町")); }},
        {"insert at the end", [](RouteDocument& d) { return d.insertStop(14); }},
        {"remove the first", [](RouteDocument& d) { return d.removeStop(1); }},
        {"move down", [](RouteDocument& d) { return d.moveStopDown(3); }},
        {"move up", [](RouteDocument& d) { return d.moveStopUp(9); }},
        {"move last to first", [](RouteDocument& d) { return d.moveStop(13, 1); }},
        {"rename", [](RouteDocument& d) { return d.renameStop(2, QStringLiteral("本町")); }},
        {"step sound", [](RouteDocument& d) { return d.setStepSoundClass(5, 2); }},
        {"distance", [](RouteDocument& d) { return d.setDistance(5, 44); }},
        {"fare", [](RouteDocument& d) { return d.setFare(7, 3, -1); }},
        {"paste",
         [](RouteDocument& d) {
             return d.paste(QRect(2, 8, 1, 1), QStringLiteral("1\t2\n3\t4\n"));
         }},
        {"fill down", [](RouteDocument& d) { return d.fillDown(QRect(1, 3, 4, 5)); }},
        {"fill across", [](RouteDocument& d) { return d.fillAcross(QRect(1, 10, 6, 2)); }},
        {"clear", [](RouteDocument& d) { return d.clearCells(QRect(20, 1, 11, 13)); }},
        {"rule",
         [](RouteDocument& d) {
             return d.apply(
                 d.preview(RouteEdit::StepFare{160, 20, RouteEdit::StepUnit::Stop, 1, {}},
                           QRect(1, 6, 30, 5)));
         }},
        {"announcement text",
         [](RouteDocument& d) {
             return d.setAnnouncementText(3, QStringLiteral("次は、駅前です"));
         }},
        {"announcement step", [](RouteDocument& d) { return d.setAnnouncementStep(4, 0); }},
        {"announcement inserted",
         [](RouteDocument& d) {
             return d.insertAnnouncement(2, TapeEntry{QStringLiteral("案内"), 0, 0});
         }},
        {"announcement removed", [](RouteDocument& d) { return d.removeAnnouncement(0); }},
        {"remove a middle one", [](RouteDocument& d) { return d.removeStop(6); }},
    };
    std::vector<RouteData::Route> routes = {doc.route()};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const EditResult r = s.edit(doc);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_NE(doc.route(), routes.back()) << "the step changed nothing";
        routes.push_back(doc.route());
        doc.endTyping();
    }
    ASSERT_EQ(doc.undoStack()->count(), static_cast<int>(std::size(steps)));
    EXPECT_TRUE(doc.isModified());
    for (int k = static_cast<int>(std::size(steps)) - 1; k >= 0; --k) {
        SCOPED_TRACE(steps[k].what);
        doc.undoStack()->undo();
        EXPECT_EQ(doc.route(), routes[static_cast<std::size_t>(k)]);
    }
    EXPECT_FALSE(doc.isModified());
    for (std::size_t k = 1; k < routes.size(); ++k) {
        SCOPED_TRACE(steps[k - 1].what);
        doc.undoStack()->redo();
        EXPECT_EQ(doc.route(), routes[k]);
    }
}

// Typing into one cell, one name or one announcement is one undo step until
// the typing ends; typing a cell back to what it held leaves nothing to undo.
TEST(RouteDocument, TypingIntoOneCellIsOneStep) {
    RouteDocument doc;
    const RouteData::Route route = withList(markedRoute(5));
    load(doc, route);
    QUndoStack& stack = *doc.undoStack();
    for (int v : {1, 18, 180}) {
        ASSERT_TRUE(doc.setFare(4, 2, v));
    }
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(doc.route().stop(4).fare(2), 180);
    ASSERT_TRUE(doc.setFare(4, 3, 7)); // another cell: a step of its own
    ASSERT_TRUE(doc.setFare(4, 3, 70));
    EXPECT_EQ(stack.count(), 2);
    doc.endTyping();
    ASSERT_TRUE(doc.setFare(4, 3, 700)); // the same cell after the typing ended
    EXPECT_EQ(stack.count(), 3);
    stack.undo();
    EXPECT_EQ(doc.route().stop(4).fare(3), 70);
    stack.undo();
    stack.undo();
    EXPECT_EQ(doc.route(), route);

    for (const QString& name : {QStringLiteral("駅"), QStringLiteral("駅前")}) {
        ASSERT_TRUE(doc.renameStop(2, name));
    }
    for (const QString& text : {QStringLiteral("次"), QStringLiteral("次は")}) {
        ASSERT_TRUE(doc.setAnnouncementText(1, text));
    }
    EXPECT_EQ(stack.count(), 2);
    doc.endTyping();
    stack.clear();

    const int16_t was = doc.route().stop(3).fare(1);
    ASSERT_TRUE(doc.setFare(3, 1, 999));
    ASSERT_TRUE(doc.setFare(3, 1, was));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_FALSE(doc.isModified());
    ASSERT_TRUE(doc.setFare(3, 2, doc.route().stop(3).fare(2))); // no change, no step
    EXPECT_EQ(stack.count(), 0);
}

// A pasted block lands at the selection's top-left, tiles a selection that
// holds it whole, and is refused without a change when it cannot be read or
// placed.
TEST(RouteDocument, PasteWritesTheBlockOrNothing) {
    RouteDocument doc;
    const RouteData::Route route = markedRoute(10);
    load(doc, route);
    QRect told;
    QObject::connect(&doc, &RouteDocument::faresChanged, [&](const QRect& r) { told = r; });

    ASSERT_TRUE(doc.paste(QRect(3, 4, 1, 1), QStringLiteral("1\t2\t3\r\n4\t\t-1\r\n")));
    EXPECT_EQ(doc.copy(QRect(3, 4, 3, 2)), QStringLiteral("1\t2\t3\r\n4\t0\t-1\r\n"));
    EXPECT_EQ(told, QRect(3, 4, 3, 2));
    EXPECT_EQ(doc.route().stop(4).fare(2), route.stop(4).fare(2));
    EXPECT_EQ(doc.route().stop(6).fare(3), route.stop(6).fare(3));

    // A 2 × 1 block over a 4 × 3 selection: tiled.
    ASSERT_TRUE(doc.paste(QRect(10, 2, 3, 4), QStringLiteral("5\n6\n")));
    EXPECT_EQ(doc.copy(QRect(10, 2, 3, 4)),
              QStringLiteral("5\t5\t5\r\n6\t6\t6\r\n5\t5\t5\r\n6\t6\t6\r\n"));
    // A selection the block does not divide takes the block once.
    ASSERT_TRUE(doc.paste(QRect(20, 2, 3, 3), QStringLiteral("8\t9\n")));
    EXPECT_EQ(doc.copy(QRect(20, 2, 3, 1)), QStringLiteral("8\t9\t") +
                                                QString::number(route.stop(2).fare(22)) +
                                                QStringLiteral("\r\n"));
    // The step sound and distance columns take a block of their own.
    ASSERT_TRUE(doc.paste(QRect(31, 1, 1, 1), QStringLiteral("2\t15\n1\t30\n")));
    EXPECT_EQ(doc.route().stop(2).distance(), 30);
    EXPECT_EQ(doc.route().stop(1).stepSoundClass(), 2);

    struct Refused {
        const char* what;
        QRect at;
        QString text;
        QString says;
    };
    const Refused refused[] = {
        {"no number", QRect(1, 1, 1, 1), QStringLiteral("1\t2\nx\t4"),
         QStringLiteral("2 行目 1 列目")},
        {"past the last stop", QRect(1, 9, 1, 1), QStringLiteral("1\n2\n3\n"),
         QStringLiteral("最後の停留所")},
        {"out of the fares", QRect(29, 1, 1, 1), QStringLiteral("1\t2\t3"),
         QStringLiteral("整理券 30")},
        {"past the last column", QRect(150, 1, 1, 1), QStringLiteral("1\t2"), QStringLiteral("欄")},
        {"nothing", QRect(1, 1, 1, 1), QString(), QStringLiteral("貼り付けるもの")},
    };
    const RouteData::Route before = doc.route();
    const int steps = doc.undoStack()->count();
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const EditResult result = doc.paste(r.at, r.text);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(r.says)) << result.error.toStdString();
        EXPECT_EQ(doc.route(), before);
        EXPECT_EQ(doc.undoStack()->count(), steps);
    }
    // What copy gives, paste takes back elsewhere.
    const QString block = doc.copy(QRect(1, 5, 4, 4));
    ASSERT_TRUE(doc.paste(QRect(5, 2, 1, 1), block));
    EXPECT_EQ(doc.copy(QRect(5, 2, 4, 4)), block);
}

// Fill down copies the top row of the block (or the row above a one-row
// block); fill across the left column (or the one left of a one-column
// block).
TEST(RouteDocument, FillCopiesTheFirstRowOrColumn) {
    RouteDocument doc;
    const RouteData::Route route = markedRoute(8);
    load(doc, route);
    ASSERT_TRUE(doc.fillDown(QRect(1, 3, 2, 3)));
    for (int r = 3; r <= 5; ++r) {
        EXPECT_EQ(doc.route().stop(r).fare(1), route.stop(3).fare(1));
        EXPECT_EQ(doc.route().stop(r).fare(2), route.stop(3).fare(2));
    }
    EXPECT_EQ(doc.route().stop(6).fare(1), route.stop(6).fare(1));
    ASSERT_TRUE(doc.fillDown(QRect(1, 8, 3, 1)));
    EXPECT_EQ(doc.copy(QRect(1, 8, 3, 1)), doc.copy(QRect(1, 7, 3, 1)));
    ASSERT_TRUE(doc.fillAcross(QRect(4, 2, 3, 2)));
    EXPECT_EQ(doc.copy(QRect(4, 2, 3, 2)), QStringLiteral("%1\t%1\t%1\r\n%2\t%2\t%2\r\n")
                                               .arg(route.stop(2).fare(4))
                                               .arg(route.stop(3).fare(4)));
    ASSERT_TRUE(doc.fillAcross(QRect(12, 1, 1, 8)));
    EXPECT_EQ(doc.copy(QRect(12, 1, 1, 8)), doc.copy(QRect(11, 1, 1, 8)));

    const RouteData::Route before = doc.route();
    EXPECT_FALSE(doc.fillDown(QRect(1, 1, 5, 1)));    // nothing above row 1
    EXPECT_FALSE(doc.fillAcross(QRect(1, 1, 1, 5)));  // nothing left of ticket 1
    EXPECT_FALSE(doc.fillAcross(QRect(31, 1, 1, 5))); // the fares are not column 31's
    EXPECT_FALSE(doc.fillDown(QRect(1, 7, 2, 3)));    // past the last stop
    EXPECT_EQ(doc.route(), before);
}

// A rule's preview is applied as one step, and refused once the fares it
// was made from changed.
TEST(RouteDocument, ARuleIsAppliedAsPreviewed) {
    RouteDocument doc;
    const RouteData::Route route = markedRoute(10);
    load(doc, route);
    const RouteEdit::RulePreview p = doc.preview(RouteEdit::FlatFare{230});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(doc.route(), route); // a preview changes nothing
    ASSERT_TRUE(doc.setFare(2, 1, 5));
    const EditResult stale = doc.apply(p);
    EXPECT_FALSE(stale.ok);
    EXPECT_TRUE(stale.error.contains(QStringLiteral("プレビュー")));
    doc.undoStack()->undo();
    ASSERT_TRUE(doc.apply(p));
    EXPECT_EQ(RouteEdit::FareGrid::of(doc.route()), p.after);
    EXPECT_EQ(doc.undoStack()->count(), 1);
    EXPECT_EQ(doc.route().stop(10).columns[kIdColumn], 10); // only fares change
    doc.undoStack()->undo();
    EXPECT_EQ(doc.route(), route);
    EXPECT_FALSE(doc.apply(doc.preview(RouteEdit::FlatFare{-5})).ok);
}

// Structural changes keep to the route's limits and its rows.
TEST(RouteDocument, StopsStayWithinTheTable) {
    RouteDocument doc;
    load(doc, markedRoute(RouteData::kFareRows));
    const EditResult full = doc.insertStop(1);
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.error.contains(QStringLiteral("301")));
    EXPECT_FALSE(doc.removeStop(302).ok);
    EXPECT_FALSE(doc.moveStopUp(1).ok);
    EXPECT_FALSE(doc.moveStopDown(301).ok);
    EXPECT_FALSE(doc.setFare(1, 31, 0).ok);
    EXPECT_FALSE(doc.setValue(1, 151, 0).ok);
    EXPECT_FALSE(doc.setDistance(1, 40000).ok);
    EXPECT_EQ(doc.undoStack()->count(), 0);

    RouteDocument empty;
    empty.newRoute();
    ASSERT_TRUE(empty.insertStop(1, QStringLiteral("始発")));
    ASSERT_TRUE(empty.insertStop(2, QStringLiteral("終点")));
    EXPECT_EQ(empty.route().stop(2).ticketNo, 2);
    EXPECT_EQ(empty.route().stop(1).name(), QStringLiteral("始発"));
    EXPECT_TRUE(empty.route().announcements.empty());
}

// A name code page 932 cannot hold is refused, naming the characters and the
// nearest name it can hold; a name typed as the stop's own text keeps its
// bytes, a twin code among them.
TEST(RouteDocument, NamesKeepToCodePage932) {
    RouteDocument doc;
    RouteData::Route route = markedRoute(4);
    route.stop(2).nameBytes = QByteArray("\xED\x4C", 2) + cp932::encode(QStringLiteral("町"));
    load(doc, route);
    const EditResult r = doc.renameStop(3, QStringLiteral("𠮷野町"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("「𠮷」"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("「吉野町」"))) << r.error.toStdString();
    const EditResult insert = doc.insertStop(2, QStringLiteral("①号線🚌"));
    EXPECT_FALSE(insert.ok);
    EXPECT_TRUE(insert.error.contains(QStringLiteral("「🚌」"))) << insert.error.toStdString();
    EXPECT_FALSE(insert.error.contains(QStringLiteral("①")));
    ASSERT_TRUE(doc.renameStop(2, doc.route().stop(2).name()));
    EXPECT_EQ(doc.route().stop(2).nameBytes, route.stop(2).nameBytes);
    EXPECT_EQ(doc.undoStack()->count(), 0);
    // The twin is the same text: typing it is no change either.
    ASSERT_TRUE(doc.renameStop(2, QStringLiteral("丨町")));
    EXPECT_EQ(doc.undoStack()->count(), 0);
    // A new name is encoded from its text, and undo gives the old bytes back.
    ASSERT_TRUE(doc.renameStop(2, QStringLiteral("丨丁目")));
    EXPECT_EQ(doc.route().stop(2).nameBytes, cp932::encode(QStringLiteral("丨丁目")));
    EXPECT_TRUE(doc.route().stop(2).nameBytes.startsWith("\xFA\x68"));
    doc.undoStack()->undo();
    EXPECT_EQ(doc.route().stop(2).nameBytes, route.stop(2).nameBytes);
}

// The signals say what a view has to redraw, and the modified mark follows
// the stack's saved state.
TEST(RouteDocument, SignalsSayWhatChanged) {
    RouteDocument doc;
    load(doc, withList(markedRoute(6)));
    QStringList told;
    QObject::connect(&doc, &RouteDocument::faresChanged, [&](const QRect& r) {
        told << QStringLiteral("fares %1,%2 %3x%4")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
    });
    QObject::connect(&doc, &RouteDocument::stopsChanged,
                     [&](int a, int b) { told << QStringLiteral("stops %1-%2").arg(a).arg(b); });
    QObject::connect(&doc, &RouteDocument::stopsRearranged,
                     [&](int a) { told << QStringLiteral("rearranged from %1").arg(a); });
    QObject::connect(&doc, &RouteDocument::announcementsChanged,
                     [&] { told << QStringLiteral("announcements"); });
    QObject::connect(&doc, &RouteDocument::modifiedChanged,
                     [&](bool m) { told << QStringLiteral("modified %1").arg(m); });
    int findings = 0;
    QObject::connect(&doc, &RouteDocument::findingsChanged, [&] { ++findings; });

    ASSERT_TRUE(doc.setFare(5, 2, 300));
    ASSERT_TRUE(doc.setDistance(3, 70));
    ASSERT_TRUE(doc.renameStop(4, QStringLiteral("駅")));
    ASSERT_TRUE(doc.moveStop(5, 2));
    ASSERT_TRUE(doc.setAnnouncementSound(0, 3));
    doc.undoStack()->setIndex(0);
    // A command's own signals come before the stack's modified mark.
    EXPECT_EQ(told, (QStringList{"fares 2,5 1x1", "modified 1", "stops 3-3", "stops 4-4",
                                 "rearranged from 2", "announcements", "announcements",
                                 "announcements", "rearranged from 2", "announcements", "stops 4-4",
                                 "stops 3-3", "fares 2,5 1x1", "modified 0"}));
    EXPECT_EQ(findings, 10);

    // A move past the list's reach leaves the list alone, and says nothing of it.
    RouteDocument bare;
    load(bare, markedRoute(4));
    told.clear();
    QObject::connect(&bare, &RouteDocument::announcementsChanged,
                     [&] { told << QStringLiteral("announcements"); });
    ASSERT_TRUE(bare.moveStop(1, 3));
    bare.undoStack()->undo();
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char(' ')).toStdString();
}

// The findings are those of hy3tool check on the route's fare file, placed
// on their stops and cells, and each fare that "深夜料金" doubles past three
// digits is marked.
TEST(RouteDocument, FindingsArePlacedWhereTheyBelong) {
    RouteDocument doc;
    RouteData::Route route = withList(markedRoute(6));
    for (int r = 1; r <= 6; ++r) {
        for (int t = r; t <= RouteData::kFareColumns; ++t) {
            route.stop(r).setFare(t, 0);
        }
    }
    load(doc, route);
    ASSERT_TRUE(doc.setFare(4, 2, 1200)); // wider than the cell
    ASSERT_TRUE(doc.setFare(5, 1, 500));  // doubles to 1000
    ASSERT_TRUE(doc.setFare(6, 3, 499));  // doubles to 998
    ASSERT_TRUE(doc.setValue(3, RouteData::kDistanceColumn, 1500));
    ASSERT_TRUE(doc.renameStop(2, QStringLiteral("みどり台総合医療センター前")));
    ASSERT_TRUE(doc.removeAnnouncement(5)); // stop 6 has no line

    const RouteEdit::RouteMarks& marks = doc.marks();
    EXPECT_EQ(marks.fareFindings(), RouteData::check(doc.route()));
    const auto messageOf = [&](int index) {
        return marks.findings()[static_cast<std::size_t>(index)].finding.message;
    };
    ASSERT_EQ(marks.ofCell(4, 2).size(), 1);
    EXPECT_TRUE(messageOf(marks.ofCell(4, 2)[0]).contains(QStringLiteral("1200")));
    ASSERT_EQ(marks.ofCell(5, 1).size(), 1); // the check tells the first doubled fare
    EXPECT_TRUE(messageOf(marks.ofCell(5, 1)[0]).contains(QStringLiteral("深夜料金")));
    ASSERT_EQ(marks.ofStop(3).size(), 1); // column 32 is the stop's
    EXPECT_EQ(marks.findings()[static_cast<std::size_t>(marks.ofStop(3)[0])].column,
              RouteData::kDistanceColumn);
    ASSERT_EQ(marks.ofStop(2).size(), 1);
    EXPECT_EQ(marks.findings()[static_cast<std::size_t>(marks.ofStop(2)[0])].place,
              RouteEdit::Place::StopName);
    EXPECT_TRUE(marks.ofStop(1).isEmpty());
    EXPECT_TRUE(marks.hasErrors());

    EXPECT_TRUE(marks.doublesTooWide(5, 1));
    EXPECT_FALSE(marks.doublesTooWide(6, 3));
    EXPECT_FALSE(marks.doublesTooWide(4, 2)); // too wide already: an error of its own
    EXPECT_EQ(marks.lateNightCount(), 1);

    // The ticket number of a stop, and the list's own finding.
    ASSERT_TRUE(doc.setFare(6, 4, -5));
    const RouteEdit::RouteMarks& later = doc.marks();
    EXPECT_EQ(later.ofCell(6, 4).size(), 1);
    int listNotes = 0;
    for (const RouteEdit::PlacedFinding& f : later.findings()) {
        listNotes +=
            f.finding.message.contains(QStringLiteral("stops 6 to 6 have no announcement")) ? 1 : 0;
    }
    EXPECT_EQ(listNotes, 1);
}

// The live preview is the run's own view of the row: the fares from the
// section on, doubled late at night, "次は" from the second row on.
TEST(RouteDocument, TheStopViewIsTheRunsView) {
    RouteDocument doc;
    load(doc, markedRoute(6));
    FareRun::ShowContext context;
    context.lateNight = true;
    context.sectionNo = 2;
    context.tsugiwaMode = 1;
    const FareRun::StopView view = doc.stopView(5, context);
    EXPECT_FALSE(view.cell(1).has_value());
    EXPECT_EQ(view.cell(2)->toInt(), 2 * pairFare(2, 5));
    EXPECT_EQ(view.stripName, QStringLiteral("S5"));
    EXPECT_TRUE(view.withTsugiwa);
    EXPECT_FALSE(doc.stopView(1, context).withTsugiwa);
    EXPECT_EQ(view.ticket.ticketNo, 5);
}

// The announcement line of a stop: its stepping line; a stop the list does
// not reach gets lines stepping to it.
TEST(RouteDocument, EachStopHasItsAnnouncementLine) {
    RouteDocument doc;
    load(doc, markedRoute(5));
    ASSERT_TRUE(doc.setStopAnnouncement(3, QStringLiteral("次は、S3です")));
    ASSERT_TRUE(doc.setStopAnnouncement(1, QStringLiteral("ご乗車ありがとうございます")));
    const std::vector<TapeEntry> expected = {
        {QStringLiteral("ご乗車ありがとうございます"), 0, 0},
        {QString(), 1, 0},
        {QStringLiteral("次は、S3です"), 1, 0},
    };
    EXPECT_EQ(doc.announcements(), expected);
    EXPECT_EQ(doc.lineOfStop(3), 2);
    EXPECT_EQ(doc.stopOfLine(1), 2);
    EXPECT_EQ(doc.lineOfStop(4), -1);
    ASSERT_TRUE(doc.setStopAnnouncement(2, QStringLiteral("次は、S2です")));
    EXPECT_EQ(doc.announcements()[1].SpeakText, QStringLiteral("次は、S2です"));
    EXPECT_EQ(doc.announcements().size(), 3u);

    const EditResult lacking = doc.setStopAnnouncement(4, QStringLiteral("次は🚏です"));
    EXPECT_FALSE(lacking.ok);
    EXPECT_TRUE(lacking.error.contains(QStringLiteral("「🚏」")));
    EXPECT_FALSE(doc.setAnnouncementText(0, QStringLiteral("a\x1A")).ok); // the end-of-file mark
    EXPECT_EQ(doc.announcements().size(), 3u);
}

} // namespace
