// The program as a user gets it: installed under a prefix of its own, or
// unpacked from the Debian package, and started by an unprivileged user from
// a folder that holds no routes.
#include "audio/speech/SpeechOpenJTalk.h"
#include "core/unit/UnitModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The limit holds for one child process, not for a whole test: the install, the packaging and each
// start of the program get their own 120 seconds.
constexpr int kRunMs = 120000; // a run that takes two minutes waits on something

// The defaults are what a run that never started or had to be killed reports, so checking exitCode
// against 0 also catches those two. After a crash ended is false, and exitCode then says nothing
// reliable.
struct Ran {
    bool ended = false;
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs program in folder; as the user "nobody" when the tests run as root,
/// for whom the installed tree is as read-only as for any user.
Ran run(const QString& program, const QStringList& arguments, const QString& folder,
        const QProcessEnvironment& environment, bool asNobody) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(environment);
    // Only root may change to another user. Without root the program simply runs as whoever runs
    // the tests, who is unprivileged already.
    if (asNobody && ::geteuid() == 0) {
        p.setChildProcessModifier([] {
            constexpr uid_t kNobody = 65534;
            // This runs in the child between fork and exec. The order matters: once setuid has
            // given up root, the process may no longer change its groups. If a step fails, the
            // child leaves with 126 instead of running the program as root, and the callers' check
            // for exit code 0 fails. It uses _exit because the forked child must not run the test
            // program's exit handlers or flush its buffers.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(126);
            }
        });
    }
    p.start(program, arguments);
    Ran ran;
    // A program that could not be started also ends up here, since start() itself returns without
    // reporting it.
    if (!p.waitForFinished(kRunMs)) {
        p.kill();
        // The second wait collects the killed child, so that QProcess is not destroyed while it
        // still runs and what it wrote to stderr up to then can be read.
        p.waitForFinished();
        ran.err = QString::fromUtf8(p.readAllStandardError());
        return ran;
    }
    ran.ended = p.exitStatus() == QProcess::NormalExit;
    ran.exitCode = p.exitCode();
    // Reading only after the end is enough: QProcess empties the pipes into its own buffers while
    // it waits, so a talkative child does not block on a full pipe.
    ran.out = QString::fromUtf8(p.readAllStandardOutput());
    ran.err = QString::fromUtf8(p.readAllStandardError());
    return ran;
}

QString buildDir() {
    return QStringLiteral(FARE417_BUILD_DIR);
}

// This looks at the source folder the voice is installed from, not at an installed tree. Only the
// normal style is asked for; the other styles are checked after the install.
bool hasVoiceToInstall() {
    return QFileInfo(QStringLiteral(FARE417_VOICE_DIR "/mei_normal.htsvoice")).isFile();
}

// A file that is missing or cannot be opened reads as an empty string, so a caller's contains()
// check fails instead of needing a check of its own.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

/// A folder that every user may enter, and one that every user may write to.
bool openTo(const QString& path, bool writable) {
    // This is mode 0755. QTemporaryDir creates its folder for the owner alone, so without this
    // "nobody" could not even enter it.
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (writable) {
        // Together with the bits above this makes 0777, needed where a program running as "nobody"
        // writes into a folder that the tests' user owns.
        p |= QFile::WriteGroup | QFile::WriteOther;
    }
    return QFile::setPermissions(path, p);
}

/// A user's first start: their own home, a folder of their own without routes,
/// no settings yet.
struct FreshUser {
    // Both folders are deleted with this object, so it has to outlive the runs and the reading of
    // the pictures they leave.
    QTemporaryDir home;
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A gtest ASSERT cannot be used in a constructor, so the outcome is kept here, and whoever
    // creates a FreshUser asserts it before the first run.
    bool ready = false;
    FreshUser() {
        ready = home.isValid() && folder.isValid() && openTo(home.path(), true) &&
                openTo(folder.path(), true);
        env.insert(QStringLiteral("HOME"), home.path());
        // These two variables take precedence over HOME. Left in place, they would lead the
        // program to the settings and data of whoever runs the tests.
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

int countOf(const QString& text, const QString& what) {
    return static_cast<int>(text.count(what));
}

const QString kDemoNote = QStringLiteral("付属のデモ用データ");

/// The installed or unpacked program under bin: from a folder without routes
/// it runs on the demo routes and says so once; the picture of route 12 is
/// the one the program built here takes among the project's samples, and the
/// start without a route shows the note on the strip alone.
void expectDemoRoutesFromAnEmptyFolder(const QString& bin) {
    FreshUser user;
    // A failed ASSERT in this function leaves only this function; the test that called it goes on
    // with its next step.
    ASSERT_TRUE(user.ready);
    const QString program = QDir(bin).filePath(QStringLiteral("417"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    // The picture goes to the user's own folder by its full path, because the installed tree
    // cannot be written by "nobody".
    const Ran routed = run(program,
                           {QStringLiteral("--route"), QStringLiteral("12"),
                            QStringLiteral("--capture"), user.file(QStringLiteral("route12.png"))},
                           user.folder.path(), user.env, true);
    ASSERT_TRUE(routed.ended) << routed.err.toStdString();
    ASSERT_EQ(routed.exitCode, 0) << routed.err.toStdString();
    EXPECT_EQ(countOf(routed.err, kDemoNote), 1) << routed.err.toStdString();
    // cleanPath resolves the ".." in the text alone: /p/bin gives /p/share/fare417/samples. The
    // program has to print the path in this shortened form to match.
    const QString demoFolder = QDir::cleanPath(bin + QStringLiteral("/../share/fare417/samples"));
    EXPECT_TRUE(routed.err.contains(demoFolder)) << routed.err.toStdString();
    EXPECT_TRUE(routed.err.contains(QStringLiteral("系統 0、12"))) << routed.err.toStdString();

    // The same route from the project's samples folder, by the program built here.
    FreshUser maker;
    ASSERT_TRUE(maker.ready);
    // Both runs of the built program below get this same file, just as both runs of the installed
    // one share a home, so each second run starts from whatever the first one left.
    const QString settings = QDir(maker.home.path()).filePath(QStringLiteral("417.in4"));
    // It runs as the tests' own user, since the build and samples folders need not be open to
    // "nobody".
    const Ran reference = run(QDir(buildDir()).filePath(QStringLiteral("417")),
                              {QStringLiteral("--settings"), settings, QStringLiteral("--route"),
                               QStringLiteral("12"), QStringLiteral("--capture"),
                               maker.file(QStringLiteral("route12.png"))},
                              QStringLiteral(FARE417_SAMPLES), maker.env, false);
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    // The counterpart of the count of 1 above: started where routes exist, the program must not
    // mention demo data.
    EXPECT_EQ(countOf(reference.err, kDemoNote), 0) << reference.err.toStdString();
    const QImage installed(user.file(QStringLiteral("route12.png")));
    // Two null images compare equal, so without this check two missing pictures would pass as the
    // same. One check is enough, as a null image never equals a loaded one.
    ASSERT_FALSE(installed.isNull());
    EXPECT_EQ(installed, QImage(maker.file(QStringLiteral("route12.png"))));

    // Without a route: the note on the strip, every fare cell as at any start.
    const Ran bare = run(program, {QStringLiteral("--capture"), user.file(QStringLiteral("a.png"))},
                         user.folder.path(), user.env, true);
    ASSERT_EQ(bare.exitCode, 0) << bare.err.toStdString();
    EXPECT_EQ(countOf(bare.err, kDemoNote), 1) << bare.err.toStdString();
    const Ran plain = run(QDir(buildDir()).filePath(QStringLiteral("417")),
                          {QStringLiteral("--settings"), settings, QStringLiteral("--capture"),
                           maker.file(QStringLiteral("a.png"))},
                          QStringLiteral(FARE417_SAMPLES), maker.env, false);
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const QImage noted(user.file(QStringLiteral("a.png")));
    const QImage blank(maker.file(QStringLiteral("a.png")));
    // The loops take their bounds from one picture and read both, so the sizes must agree. If
    // neither picture loaded, both sizes are 0 by 0, no pixel is counted, and the check for more
    // than 100 fails.
    ASSERT_EQ(noted.size(), blank.size());
    int changedInStrip = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < noted.height(); ++y) {
        for (int x = 0; x < noted.width(); ++x) {
            if (noted.pixel(x, y) != blank.pixel(x, y)) {
                // The conditional yields the counter itself, not its value, so exactly one of the
                // two goes up for each differing pixel.
                ++(kModel417.strip.contains(x, y) ? changedInStrip : changedElsewhere);
            }
        }
    }
    // A handful of stray pixels does not count as a note: 100 fails and 101 passes. Outside the
    // strip a single differing pixel is already a failure.
    EXPECT_GT(changedInStrip, 100);
    EXPECT_EQ(changedElsewhere, 0);
}

/// The voice and its credit under share/, found from the program's folder.
void expectVoiceBesideTheProgram(const QString& root, const QString& bin) {
    const QString voice = root + QStringLiteral("/share/fare417/voice/mei/mei_normal.htsvoice");
    // size() is 0 for a missing file, so the comparison means something only when the source voice
    // exists. Both tests check hasVoiceToInstall() before they come here.
    EXPECT_EQ(QFileInfo(voice).size(),
              QFileInfo(QStringLiteral(FARE417_VOICE_DIR "/mei_normal.htsvoice")).size());
    EXPECT_TRUE(QFileInfo(voice).permissions() & QFile::ReadOther);
    // The paths are compared as text, so findMeiVoice must return the cleaned form, without the
    // ".." of a way up from bin.
    EXPECT_EQ(speech::findMeiVoice(bin), QDir::cleanPath(voice));
    for (const char* style : {"mei_happy", "mei_angry", "mei_sad", "mei_bashful"}) {
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/share/fare417/voice/mei/") +
                              QLatin1String(style) + QStringLiteral(".htsvoice"))
                        .isFile())
            << style;
    }
    EXPECT_TRUE(readText(root + QStringLiteral("/share/fare417/voice/mei/COPYRIGHT.txt"))
                    .contains(QStringLiteral("Creative Commons Attribution 3.0")));
    const QString copyright = readText(root + QStringLiteral("/share/doc/417/copyright"));
    EXPECT_TRUE(copyright.contains(QStringLiteral("License: CC-BY-3.0")));
    EXPECT_TRUE(copyright.contains(QStringLiteral("Nagoya Institute of Technology")));
}

TEST(InstalledTree, RunsOnItsDemoRoutesAndFindsItsVoiceFromAnyPrefix) {
    // cmake --install works from this script, which configuring a build folder writes.
    if (!QFileInfo(QDir(buildDir()).filePath(QStringLiteral("cmake_install.cmake"))).isFile()) {
        GTEST_SKIP() << "no build folder to install from";
    }
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // Others may enter and read but not write, so that the program meets the prefix as it would a
    // system folder.
    ASSERT_TRUE(openTo(prefix.path(), false));
    const Ran installed =
        run(QStringLiteral(FARE417_CMAKE),
            {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), prefix.path()},
            prefix.path(), QProcessEnvironment::systemEnvironment(), false);
    ASSERT_EQ(installed.exitCode, 0) << installed.err.toStdString();
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    for (const QString& file :
         {QStringLiteral("bin/hy3tool"), QStringLiteral("share/fare417/samples/12.hy3"),
          QStringLiteral("share/fare417/samples/12tp.csv"),
          QStringLiteral("share/fare417/samples/readings.csv"),
          QStringLiteral("share/applications/org.fare417.FareDisplay417.desktop"),
          QStringLiteral("share/metainfo/org.fare417.FareDisplay417.metainfo.xml"),
          QStringLiteral("share/fare417/417.png")}) {
        EXPECT_TRUE(QFileInfo(prefix.filePath(file)).isFile()) << file.toStdString();
    }
    // This comes before the check for the voice, because GTEST_SKIP returns from the test and the
    // demo routes can be checked without one.
    expectDemoRoutesFromAnEmptyFolder(bin);
    if (!hasVoiceToInstall()) {
        GTEST_SKIP() << "no voice in " FARE417_VOICE_DIR " to install (scripts/install-deps.sh "
                        "fetches it)";
    }
    expectVoiceBesideTheProgram(prefix.path(), bin);
}

/// A field of dpkg-deb --info's control file.
QString controlField(const QString& info, const QString& field) {
    // dpkg-deb indents the control file by one space, so " Version: 4.0.0" gives "4.0.0". Only the
    // field's first line is captured, and a field that is absent gives an empty string. The name
    // goes into the pattern unescaped, so it must hold no special characters.
    const QRegularExpression line(QStringLiteral("^ ") + field + QStringLiteral(": (.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

// The one slow test: cpack builds the package from the build folder.
TEST(DebianPackage, HoldsTheProgramsDataAndVoiceWithTheirDependencies) {
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    if (dpkgDeb.isEmpty()) {
        GTEST_SKIP() << "dpkg-deb is not installed (Debian's dpkg), so no package is built";
    }
    if (!hasVoiceToInstall()) {
        GTEST_SKIP() << "no voice in " FARE417_VOICE_DIR " to package (scripts/install-deps.sh "
                        "fetches it)";
    }
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_TRUE(openTo(out.path(), false));
    // With -B the package is written to the temporary folder, which therefore holds no package
    // from an earlier build.
    const Ran packed = run(QStringLiteral(FARE417_CPACK),
                           {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                            QDir(buildDir()).filePath(QStringLiteral("CPackConfig.cmake")),
                            QStringLiteral("-B"), out.path()},
                           buildDir(), QProcessEnvironment::systemEnvironment(), false);
    ASSERT_EQ(packed.exitCode, 0) << packed.out.toStdString() << packed.err.toStdString();
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("417_*.deb")}, QDir::Files);
    // This must stop the test, since front() below is undefined on an empty list.
    ASSERT_EQ(debs.size(), 1) << packed.out.toStdString();
    const QString deb = out.filePath(debs.front());
    // For example, 417_4.0.0_amd64.deb matches: a version of three numbers, then the architecture.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^417_\\d+\\.\\d+\\.\\d+_[a-z0-9]+\\.deb$"))
                    .match(debs.front())
                    .hasMatch())
        << debs.front().toStdString();

    const Ran info = run(dpkgDeb, {QStringLiteral("--info"), deb}, out.path(),
                         QProcessEnvironment::systemEnvironment(), false);
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_EQ(controlField(info.out, QStringLiteral("Package")), QStringLiteral("417"));
    // The number is fixed here, so it has to change together with the version of the package.
    EXPECT_EQ(controlField(info.out, QStringLiteral("Version")), QStringLiteral("4.0.0"));
    const QString depends = controlField(info.out, QStringLiteral("Depends"));
    // Read off the programs by dpkg-shlibdeps, and named by hand: what they
    // run but do not link.
    for (const char* package : {"libqt6widgets6", "libsdl2-2.0-0", "libfluidsynth3", "libzip4",
                                "libsndfile1", "open-jtalk", "open-jtalk-mecab-naist-jdic",
                                "fonts-ipafont-gothic", "timgm6mb-soundfont"}) {
        // A search within the whole field leaves room for version bounds, as in "libzip4 (>=
        // 1.7)".
        EXPECT_TRUE(depends.contains(QLatin1String(package)))
            << package << " in " << depends.toStdString();
    }
    EXPECT_FALSE(controlField(info.out, QStringLiteral("Description")).isEmpty());
    // The long description is prose, not a CMake list.
    EXPECT_FALSE(info.out.contains(QStringLiteral("\n  ;"))) << info.out.toStdString();

    const Ran contents = run(dpkgDeb, {QStringLiteral("--contents"), deb}, out.path(),
                             QProcessEnvironment::systemEnvironment(), false);
    ASSERT_EQ(contents.exitCode, 0) << contents.err.toStdString();
    for (const char* path :
         {"./usr/bin/417", "./usr/bin/hy3tool", "./usr/share/fare417/samples/12.hy3",
          "./usr/share/fare417/samples/0tp.csv",
          "./usr/share/fare417/voice/mei/mei_normal.htsvoice",
          "./usr/share/fare417/voice/mei/COPYRIGHT.txt", "./usr/share/doc/417/copyright",
          "./usr/share/applications/org.fare417.FareDisplay417.desktop",
          "./usr/share/metainfo/org.fare417.FareDisplay417.metainfo.xml",
          "./usr/share/icons/hicolor/256x256/apps/org.fare417.FareDisplay417.png"}) {
        // The line break makes the path end the line, so ./usr/bin/417 is not satisfied by a
        // longer name that begins the same way.
        EXPECT_TRUE(contents.out.contains(QLatin1String(path) + QLatin1Char('\n'))) << path;
    }
    // Nothing of the build: no test program, no library, no header.
    EXPECT_FALSE(contents.out.contains(QStringLiteral("tests417")));
    EXPECT_FALSE(contents.out.contains(QStringLiteral(".a\n")));
    EXPECT_FALSE(contents.out.contains(QStringLiteral(".h\n")));
    // Owned by root, as apt installs it.
    EXPECT_FALSE(contents.out.contains(QRegularExpression(QStringLiteral("^\\S+ (?!root/root)"),
                                                          QRegularExpression::MultilineOption)));

    // Unpacked, the packaged program runs from the files the package holds.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(openTo(root.path(), false));
    // -x only unpacks the files. It runs no package scripts and records nothing as installed, so
    // it needs no root.
    const Ran unpacked = run(dpkgDeb, {QStringLiteral("-x"), deb, root.path()}, out.path(),
                             QProcessEnvironment::systemEnvironment(), false);
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
    // Unpacking gives the target folder the mode stored in the package, so it is opened again for
    // "nobody" to enter.
    ASSERT_TRUE(openTo(root.path(), false));
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    expectDemoRoutesFromAnEmptyFolder(bin);
    // The package's tree starts at usr, which takes the place of the prefix here. No skip is
    // needed, as the test has already stopped at its start if there is no voice.
    expectVoiceBesideTheProgram(root.filePath(QStringLiteral("usr")), bin);
}

} // namespace
