#pragma once

#include "core/route/AutoRun.h"

#include <QObject>
#include <QString>
#include <optional>

class QTimer;
class ControlPanel;
class Options;

/// "自動運転": drives the control panel through the route by itself. At each
/// step of the plan the stop's announcement comes first ("送り"), then the
/// step: when the announcement did not step itself, "データ送り" does. Both
/// are pressed as the operator presses them, so a disabled button does
/// nothing. The run ends at the last stop.
///
/// Time comes from platform::clock(): a timer wakes the driver when the next
/// step is due, and poll() does what is due by the clock's time, so that a
/// test moves its clock and polls instead of waiting.
class AutoDriver final : public QObject {
    Q_OBJECT
public:
    AutoDriver(ControlPanel& panel, Options& options, QObject* parent = nullptr);
    ~AutoDriver() override;

    /// How a run goes: its speed (AutoRun::kSpeeds) and the seconds it holds
    /// each stop; 0 follows the route's timetable (Nrun.csv beside its fare
    /// file) when there is one, else holds each stop
    /// AutoRun::kDefaultIntervalS.
    struct Pace {
        int speed = 1;
        int intervalS = 0;
    };
    Pace pace;

    /// Starts a run from the stop the panel shows now. False, and why in
    /// refusal(), when there is no route set or its timetable cannot be read
    /// or does not fit the route; nothing runs then.
    bool start();
    /// Ends the run where it stands.
    void stop();
    bool running() const { return m_run.has_value(); }
    /// Does what is due by the clock's time: the steps, then the end.
    void poll();

    /// Why the last start was refused, in words for the operator.
    const QString& refusal() const { return m_refusal; }
    /// What the run follows: the timetable file or the interval.
    const QString& followed() const { return m_followed; }
    /// The timetable of the route set, where it would be.
    QString timetablePath() const;

signals:
    void runningChanged(bool running);
    /// The run reached its last stop and ended there.
    void finished();

private:
    std::optional<AutoRun::Plan> plan();
    void takeStep();
    void wakeForNext();

    ControlPanel& m_panel;
    Options& m_options;
    QTimer* m_timer = nullptr;
    std::optional<AutoRun::Run> m_run;
    int64_t m_startMs = 0;
    QString m_refusal;
    QString m_followed;
};
