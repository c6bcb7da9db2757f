/*
 * Checks how a list of command-line arguments becomes either a request to run or a text to print
 * with an exit code. Each test builds its arguments through one helper, hands them to the parser
 * and looks only at the result; no program is started and no window is opened. Accepted input is
 * compared field by field with the request, while refused input is compared by exit code, output
 * stream and a fragment of the message. Some cases depend on the disk, so temporary folders and
 * files are made before the arguments that name them are parsed.
 */
#include "app/CommandLine.h"
#include "core/platform/TerminalText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using CommandLine::parse;

QStringList args(std::initializer_list<const char*> list) {
    // The program's own name goes first, as in argv; without it the first real argument would
    // stand in that place.
    QStringList a{QStringLiteral("417")};
    for (const char* s : list) {
        // Decoding as UTF-8 keeps Japanese text and U+FFFD in a path intact on the way to the
        // parser.
        a << QString::fromUtf8(s);
    }
    return a;
}

TEST(CommandLine, ARunTakesWhatTheOptionsAsk) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The data folder has to exist, since a missing one is refused, whereas the settings file and
    // the picture are not created here and are still accepted. The route is given as "00012" to
    // show that it stays text, with its leading zeros.
    const CommandLine::Parsed p =
        parse(args({"--data", qPrintable(folder), "--route", "00012", "--section", "3",
                    "--settings", "/tmp/x.in4", "--capture", "shot.png"}));
    const CommandLine::Parsed recording = parse(args({"--route", "31", "--record", "ride.webm"}));
    ASSERT_TRUE(recording.run);
    EXPECT_EQ(recording.request.recordFile, QStringLiteral("ride.webm"));
    ASSERT_TRUE(p.run);
    EXPECT_EQ(p.request.dataFolder, folder);
    EXPECT_EQ(p.request.route, QStringLiteral("00012"));
    EXPECT_EQ(p.request.section, QStringLiteral("3"));
    EXPECT_EQ(p.request.settingsFile, QStringLiteral("/tmp/x.in4"));
    EXPECT_EQ(p.request.captureFile, QStringLiteral("shot.png"));
    // No option at all is still a run, with an empty route.
    const CommandLine::Parsed none = parse(args({}));
    EXPECT_TRUE(none.run);
    EXPECT_TRUE(none.request.route.isEmpty());
}

TEST(CommandLine, HelpVersionAndMistakesEndAtOnce) {
    // Several rows sit just outside a limit: a route of six digits, where five pass as "00012",
    // and intervals of 0 and 3601 around the range 1 to 3600. Others pair options that exclude
    // each other, or leave out the one an option depends on.
    const struct {
        // An initializer_list only points at its strings. Their arrays live as long as this table
        // because it is initialised as an aggregate, so a row must not be kept beyond it.
        std::initializer_list<const char*> given;
        int exitCode;
        bool toStandardError;
        const char* saying;
    } cases[] = {
        {{"--help"}, 0, false, "--route"},
        {{"--version"}, 0, false, "417 4.0.0"},
        {{"--frobnicate"}, 2, true, "frobnicate"},
        {{"extra"}, 2, true, "extra"},
        {{"--route", "123456"}, 2, true, "--route"},
        {{"--route", "12a"}, 2, true, "12a"},
        {{"--section", "2"}, 2, true, "--section"},
        {{"--route", "12", "--section", "1234"}, 2, true, "1234"},
        {{"--data", "/no/such/folder"}, 2, true, "/no/such/folder"},
        {{"--route"}, 2, true, "route"},
        {{"--edit", "/no/such/12.hy3"}, 2, true, "/no/such/12.hy3"},
        {{"--edit", "123456"}, 2, true, "--edit"},
        {{"--capture-all", "/tmp/shots"}, 2, true, "--capture-all は --route と一緒に"},
        {{"--route", "12", "--capture-all", "a", "--capture", "b.png"},
         2,
         true,
         "一緒に指定できません"},
        {{"--transparent"}, 2, true, "--transparent は --capture か --capture-all と一緒に"},
        {{"--auto"}, 2, true, "--auto は --route と一緒に"},
        {{"--route", "12", "--auto", "--capture", "a.png"}, 2, true, "--auto は --capture"},
        {{"--route", "12", "--speed", "2"}, 2, true, "--speed は --auto と一緒に"},
        {{"--route", "12", "--interval", "5"}, 2, true, "--interval は --auto と一緒に"},
        {{"--route", "12", "--auto", "--speed", "3"}, 2, true, "1、2、5、10 のどれか"},
        {{"--route", "12", "--auto", "--speed", "x"}, 2, true, "--speed"},
        {{"--route", "12", "--auto", "--interval", "0"}, 2, true, "1 から 3600"},
        {{"--route", "12", "--auto", "--interval", "3601"}, 2, true, "3601"},
        {{"--route", "12", "--auto", "--interval", "-5"}, 2, true, "--interval"},
        {{"--record", ""}, 2, true, "--record にファイル名がありません"},
        {{"--record", "a.mp4", "--capture", "b.png"}, 2, true, "--record は --capture"},
        {{"--route", "12", "--record", "a.mp4", "--capture-all", "c"},
         2,
         true,
         "--record は --capture"},
    };
    for (const auto& c : cases) {
        const CommandLine::Parsed p = parse(args(c.given));
        SCOPED_TRACE(c.saying);
        EXPECT_FALSE(p.run);
        EXPECT_EQ(p.exitCode, c.exitCode);
        EXPECT_EQ(p.toStandardError, c.toStandardError);
        // Only a fragment is compared, so the rest of a message can be reworded freely.
        EXPECT_TRUE(p.text.contains(QString::fromUtf8(c.saying))) << p.text.toStdString();
        if (c.exitCode == 2) {
            // A mistake shows the usage too.
            EXPECT_TRUE(p.text.contains(QStringLiteral("--capture")));
        }
    }
}

// The automatic run and the transparent pictures, as a script asks them.
TEST(CommandLine, AutoRunAndTransparentCapturesTakeTheirValues) {
    const struct {
        std::initializer_list<const char*> given;
        bool autoRun;
        int speed;
        // 0 stands for no interval given; it cannot be typed, as the option refuses it. Speed
        // falls back to 1 in the same way.
        int interval;
        bool transparent;
    } cases[] = {
        {{"--route", "31", "--auto"}, true, 1, 0, false},
        {{"--route", "31", "--auto", "--speed", "10"}, true, 10, 0, false},
        {{"--route", "31", "--auto", "--speed", "5", "--interval", "10"}, true, 5, 10, false},
        {{"--route", "31", "--auto", "--interval", "3600"}, true, 1, 3600, false},
        {{"--capture", "a.png", "--transparent"}, false, 1, 0, true},
        {{"--route", "3", "--capture-all", "d", "--transparent"}, false, 1, 0, true},
        {{"--route", "3"}, false, 1, 0, false},
    };
    for (const auto& c : cases) {
        const CommandLine::Parsed p = parse(args(c.given));
        ASSERT_TRUE(p.run) << p.text.toStdString();
        EXPECT_EQ(p.request.autoRun, c.autoRun);
        EXPECT_EQ(p.request.autoSpeed, c.speed);
        EXPECT_EQ(p.request.autoInterval, c.interval);
        EXPECT_EQ(p.request.transparent, c.transparent);
    }
    const QString help = parse(args({"--help"})).text;
    for (const char* option : {"--auto", "--speed", "--interval", "--transparent", "Nrun.csv"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    }
}

// The editor opens on a route number of the fare folder or on a fare file.
TEST(CommandLine, EditTakesARouteNumberOrAFareFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("7.hy3"));
    QFile f(file);
    // Opening for writing creates the file, and it stays empty: being there is enough for the
    // parser to accept it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString& target : {QStringLiteral("12"), QStringLiteral("00012"), file}) {
        const CommandLine::Parsed p = parse(args({"--edit", qPrintable(target)}));
        ASSERT_TRUE(p.run) << p.text.toStdString();
        // The target comes back as typed, so "00012" is not shortened to "12" and a path is not
        // made into a route number.
        EXPECT_EQ(p.request.editTarget, target);
    }
    EXPECT_TRUE(parse(args({"--help"})).text.contains(QStringLiteral("--edit")));
    EXPECT_TRUE(parse(args({})).request.editTarget.isEmpty());
}

// Names as Qt hands them over: bytes that are not UTF-8 have become U+FFFD,
// and no file has that name.
TEST(CommandLine, NamesThatLostBytesThatAreNotUtf8AreRefusedSayingWhy) {
    QTemporaryDir dir;
    const QString lost = dir.filePath(QFile::decodeName("bad\xff"));
    for (const char* option :
         {"--data", "--settings", "--capture", "--capture-all", "--edit", "--record"}) {
        SCOPED_TRACE(option);
        // Each option is given alone, so this refusal has to come before the others. For example,
        // --capture-all without --route would otherwise be told that it needs a route, and --data
        // that its folder is missing.
        const CommandLine::Parsed p = parse(args({option, qPrintable(lost)}));
        EXPECT_FALSE(p.run);
        EXPECT_EQ(p.exitCode, 2);
        EXPECT_TRUE(p.toStandardError);
        EXPECT_TRUE(p.text.startsWith(QString::fromUtf8(option) +
                                      QStringLiteral(" の名前に UTF-8 でない文字があるため")))
            << p.text.toStdString();
        EXPECT_TRUE(p.text.contains(lost));
    }
    // A folder that really has U+FFFD in its name is taken as it is.
    ASSERT_TRUE(QDir().mkdir(lost));
    // The very argument refused above now passes, so U+FFFD alone is no mistake; it counts as lost
    // bytes only while nothing of that name exists.
    const CommandLine::Parsed there = parse(args({"--data", qPrintable(lost)}));
    EXPECT_TRUE(there.run) << there.text.toStdString();
}

} // namespace

// The help fits a terminal of 80 columns, a Japanese character taking two,
// and names every option.
TEST(CommandLine, TheHelpFitsEightyColumns) {
    const QString help = parse(args({"--help"})).text;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        // Width is counted in terminal columns and not in characters: 41 full-width characters
        // take 82 columns and would fail, though the string is far shorter than 80.
        EXPECT_LE(terminal::columns(line), 80) << line.toStdString();
    }
    for (const char* option :
         {"-h, --help", "--version", "--data <DIR>", "--route <N>", "--section <S>",
          "--settings <FILE>", "--capture <FILE>", "--capture-all <DIR>", "--transparent",
          "--edit <N|FILE>", "--auto", "--speed <X>", "--interval <S>", "--record <FILE>"}) {
        // The line break and two spaces tie the match to the start of an option's own entry, so a
        // mention inside another option's description does not count.
        EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + QLatin1String(option))) << option;
    }
    EXPECT_TRUE(help.startsWith(QStringLiteral("使い方: 417 [オプション]\n")));
    // A mistake shows the same help after what was wrong.
    const CommandLine::Parsed wrong = parse(args({"--route", "x"}));
    // The whole help must close the text, unchanged, with the complaint placed before it.
    EXPECT_TRUE(wrong.text.endsWith(help)) << wrong.text.toStdString();
}
