#include "display/Fonts.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("417"));
    fonts::installSubstitutions();
    QLabel placeholder(QStringLiteral("417"));
    placeholder.show();
    return QApplication::exec();
}
