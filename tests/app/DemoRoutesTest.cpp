/*
 * Checks when the demo routes take the place of the operator's folders. One helper object lays out
 * temporary folders on disk, and a table of cases hands their paths to DemoRoutes::choose and
 * compares the fare folder and the tape folder that come back. A second test looks for the folder
 * and its route numbers in the note about the demo.
 */
#include "app/DemoRoutes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// A folder of routes (the demo's fare files), one with a file that is no
/// route, one empty, and a name where nothing is.
struct Folders {
    // QTemporaryDir removes its folder when it is destroyed, so paths taken from here hold only
    // while this object lives.
    QTemporaryDir demo, routes, notes, empty;
    QString missing;
    Folders() {
        for (const QString& name : {QStringLiteral("0.hy3"), QStringLiteral("12.hy3")}) {
            QFile::copy(QStringLiteral(FARE417_SAMPLES "/") + name, demo.filePath(name));
        }
        QFile::copy(QStringLiteral(FARE417_SAMPLES "/12.hy3"), routes.filePath("7.hy3"));
        QFile text(notes.filePath(QStringLiteral("notes.txt")));
        text.open(QIODevice::WriteOnly);
        text.write("route 12\n");
        // Only a name is formed here and nothing is made, so the folder "empty" stays empty.
        missing = empty.filePath(QStringLiteral("nothing-here"));
    }
};

TEST(DemoRoutes, UsedOnlyWhenNothingNamesAFolderAndTheCurrentOneHasNoRoutes) {
    Folders f;
    const QString demo = f.demo.path();
    struct Case {
        const char* what;
        QString data;
        Settings::FolderInfo options;
        QString current;
        QString demoFolder;
        DemoRoutes::Choice expected;
    };
    // An expected {} means that both folders come back empty and the demo is not used.
    const Case cases[] = {
        {"a first start from an empty folder", {}, {}, f.empty.path(), demo, {demo, demo}},
        {"a folder without fare files", {}, {}, f.notes.path(), demo, {demo, demo}},
        {"the announcement folder of the options stays",
         {},
         {{}, f.notes.path()},
         f.empty.path(),
         demo,
         {demo, {}}},
        {"--data names the folder", f.routes.path(), {}, f.empty.path(), demo, {}},
        {"the options name the fare folder", {}, {f.routes.path(), {}}, f.empty.path(), demo, {}},
        {"the current folder holds a route", {}, {}, f.routes.path(), demo, {}},
        {"no demo routes installed", {}, {}, f.empty.path(), f.missing, {}},
        {"a demo folder without routes", {}, {}, f.empty.path(), f.notes.path(), {}},
    };
    for (const Case& c : cases) {
        const DemoRoutes::Choice got =
            DemoRoutes::choose(c.data, c.options, c.current, c.demoFolder);
        EXPECT_EQ(got.fareFolder, c.expected.fareFolder) << c.what;
        EXPECT_EQ(got.tapeFolder, c.expected.tapeFolder) << c.what;
    }
}

TEST(DemoRoutes, TheNoteNamesTheFolderAndItsRoutes) {
    Folders f;
    const QString note = DemoRoutes::fullNote(f.demo.path());
    EXPECT_TRUE(note.contains(QDir::toNativeSeparators(f.demo.path()))) << note.toStdString();
    // The numbers come from the names 0.hy3 and 12.hy3 copied in by Folders.
    EXPECT_TRUE(note.contains(QStringLiteral("系統 0、12"))) << note.toStdString();
    EXPECT_FALSE(DemoRoutes::stripNote().isEmpty());
}

} // namespace
