// hy3tool's gtfs and fromgtfs command lines: the input is the arguments, a
// line each. Words that are no option nor an option's value stand for paths
// inside the scratch folder ("@feed" the small feed), so that no input
// reaches another file. Every run ends in 0, 1 or 2, and says why when it is
// not 0.
#include "FuzzCase.h"
#include "SmallFeed.h"
#include "cli/Hy3Tool.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

FUZZ_CASE(gtfs_cli) {
    const QString feed = fuzz::smallFeed(QStringLiteral("gtfs_cli_feed"));
    const QString out = QDir(fuzz::scratchDir()).filePath(QStringLiteral("gtfs_cli"));
    QDir(out).removeRecursively();
    const QStringList words =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .split(QLatin1Char('\n'));
    static const QStringList kValued = {QStringLiteral("--route"), QStringLiteral("--direction"),
                                        QStringLiteral("--pattern"), QStringLiteral("--stops"),
                                        QStringLiteral("--as")};
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]"));
    QStringList args;
    for (qsizetype i = 0; i < words.size() && i < 16; ++i) {
        const QString& w = words[i];
        const bool value = i > 1 && kValued.contains(words[i - 1]);
        if (i == 0 || value || w.startsWith(QLatin1String("--"))) {
            args << w;
        } else if (w == QLatin1String("@feed")) {
            args << feed;
        } else {
            QString name = w.left(20);
            name.replace(unsafe, QStringLiteral("_"));
            args << QDir(out).filePath(QStringLiteral("p") + name);
        }
    }
    QByteArray inBytes;
    QByteArray outBytes;
    QByteArray errBytes;
    QBuffer in(&inBytes);
    QBuffer stdOut(&outBytes);
    QBuffer stdErr(&errBytes);
    in.open(QIODevice::ReadOnly);
    stdOut.open(QIODevice::WriteOnly);
    stdErr.open(QIODevice::WriteOnly);
    // Only the two commands of feeds: the others have their own cases.
    if (args.isEmpty() ||
        (args[0] != QLatin1String("gtfs") && args[0] != QLatin1String("fromgtfs"))) {
        return;
    }
    const int code = Hy3Tool::run(args, {&in, &stdOut, &stdErr});
    FUZZ_CHECK(code == Hy3Tool::kExitOk || code == Hy3Tool::kExitFaulty ||
               code == Hy3Tool::kExitUsage);
    if (code != Hy3Tool::kExitOk) {
        FUZZ_CHECK(!errBytes.isEmpty());
    }
}
