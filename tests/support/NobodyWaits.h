#pragma once

#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

/// Puts the run in the mode where nobody waits, with the real boxes (no
/// test handler), for the lifetime of the guard. Any modal window that opens
/// all the same is counted and closed, so that a fault fails the test
/// instead of hanging it.
struct ScopedNobodyWaits {
    int modalsOpened = 0;
    QTimer watch;
    ScopedNobodyWaits() {
        platform::setMsgBoxHandler({});
        platform::setNobodyWaits(true);
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++modalsOpened;
                modal->close();
            }
        });
        watch.start();
    }
    ~ScopedNobodyWaits() { platform::setNobodyWaits(false); }
    ScopedNobodyWaits(const ScopedNobodyWaits&) = delete;
    ScopedNobodyWaits& operator=(const ScopedNobodyWaits&) = delete;
};
