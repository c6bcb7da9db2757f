#pragma once

#include <QApplication>

/// The program's application object. A run-time error that no routine
/// handled and that reaches the event loop shows its error box, and the
/// program runs on: an operator never loses the run, or the settings that
/// the exit saves, to one failed press.
class Application final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};
