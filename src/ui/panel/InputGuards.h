#pragma once

#include <QObject>

/// Drops the operator's input for its lifetime. A blocking wait (the lamp
/// test) keeps the windows painted but leaves every click and key in the
/// window system's queue; delivered once the wait is over, they would run in
/// a state they were not meant for. dropWaiting() lets them through to this
/// filter, which eats them.
class DroppedInput final : public QObject {
public:
    DroppedInput();
    /// Hands what waits in the queue on, to be dropped here.
    void dropWaiting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
