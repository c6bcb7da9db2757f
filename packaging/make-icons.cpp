// Writes the application's icon as PNG files for an installation:
// OUTDIR/<size>x<size>/apps/NAME.png for each of the usual sizes.
#include "ui/display/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>

// Draws the icon at each size and saves it in that size's folder, which it makes when needed. It
// returns 2 for a wrong argument count and 1 at the first folder or file that fails, leaving the
// sizes already written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make-icons OUTDIR NAME\n", stderr);
        return 2;
    }
    // Must come before QGuiApplication, which picks its platform on construction; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QIcon icon = AppIcon::make();
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(folder) ||
            !icon.pixmap(size, size)
                 .save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
