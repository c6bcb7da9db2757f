#pragma once

#include <QObject>
#include <vector>

class QWidget;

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

/// Holds back every close request to the given windows for its lifetime, so
/// that a question about closing answers for all of them. A request that
/// reached a window while its close was under way would count as accepted and
/// take the window off the screen, whatever the answer.
class HeldCloseRequests final : public QObject {
public:
    explicit HeldCloseRequests(std::vector<QWidget*> windows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QWidget*> m_windows;
};
