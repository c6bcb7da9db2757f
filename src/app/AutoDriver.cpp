/*
 * Runs a plan of timed steps against the control panel. start() builds the plan, notes the clock's
 * time and arms a single-shot timer; each poll() takes the steps due since then, ends the run or
 * arms the timer again. An engaged m_run is what marks a run as going, and pressing a button can
 * end it midway through stop(), so it is tested again after each step.
 */
#include "app/AutoDriver.h"

#include "core/platform/Clock.h"
#include "core/route/RunState.h"
#include "core/settings/Options.h"
#include "ui/panel/ControlPanel.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

/// A finding as the operator reads it: where, then what.
QString told(const platform::Finding& f) {
    QString place;
    if (f.line > 0) {
        place = QStringLiteral("%1行目").arg(f.line);
        if (!f.field.isEmpty()) {
            place += QStringLiteral("（%1）").arg(f.field);
        }
        place += QStringLiteral("：");
    }
    return place + f.message;
}

} // namespace

AutoDriver::AutoDriver(ControlPanel& panel, Options& options, QObject* parent)
    : QObject(parent), m_panel(panel), m_options(options) {
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &AutoDriver::poll);
    // Another route set by hand is no longer this run's.
    connect(&panel, &ControlPanel::routeWasSet, this, [this] { stop(); });
}

AutoDriver::~AutoDriver() = default;

QString AutoDriver::timetablePath() const {
    return RouteData::FolderWithSeparator(m_options.folderInfo().fareFolder) +
           RunTimes::fileName(RouteData::RouteNumberText(m_panel.run.RouteText));
}

std::optional<AutoRun::Plan> AutoDriver::plan() {
    const RouteData::RunState& run = m_panel.run;
    const int from = run.CurrentIndex + 1;
    const int speed = AutoRun::isSpeed(pace.speed) ? pace.speed : 1;
    const QString path = timetablePath();
    // A set interval wins even when a timetable exists; the timetable is used only with intervalS
    // at 0 and its file present.
    if (pace.intervalS > 0 || !QFileInfo::exists(path)) {
        const int interval = pace.intervalS > 0 ? pace.intervalS : AutoRun::kDefaultIntervalS;
        m_followed = QStringLiteral("%1秒ごと").arg(interval);
        return AutoRun::byInterval(from, run.RecordCount, interval, speed);
    }
    m_followed = QStringLiteral("時刻表 ") + QFileInfo(path).fileName();
    const RunTimes::Read times = RunTimes::read(path);
    // A timetable that cannot be read becomes a plan holding only its findings, so both kinds of
    // failure are refused below.
    const AutoRun::Planned planned =
        times.ok() ? AutoRun::byTimetable(times.stops, from, run.RecordCount, speed)
                   : AutoRun::Planned{{}, times.findings};
    if (!planned.ok()) {
        m_refusal = QStringLiteral("時刻表を使えないため、自動運転を始めません：") +
                    QDir::toNativeSeparators(path) + QLatin1Char('\n') +
                    told(*platform::firstError(planned.findings));
        return std::nullopt;
    }
    return planned.plan;
}

bool AutoDriver::start() {
    // Ends any earlier run first, so a refused start also leaves nothing running.
    stop();
    m_refusal.clear();
    // A route is set once "表示消去" can be used.
    if (!m_panel.displayClearButton->isEnabled() || m_panel.run.RecordCount < 1) {
        m_refusal = QStringLiteral("系統が設定されていないため、自動運転を始めません。");
        return false;
    }
    std::optional<AutoRun::Plan> planned = plan();
    if (!planned) {
        return false;
    }
    m_run.emplace(std::move(*planned));
    m_startMs = platform::clock().nowMs();
    emit runningChanged(true);
    wakeForNext();
    return true;
}

void AutoDriver::stop() {
    if (!m_run) {
        return;
    }
    // Cleared before the signal, so that listeners already see running() as false.
    m_run.reset();
    m_timer->stop();
    emit runningChanged(false);
}

void AutoDriver::poll() {
    if (!m_run) {
        return;
    }
    const int64_t elapsed = platform::clock().nowMs() - m_startMs;
    // Several steps can be due at once after a late wake; if the first press ends the run, the
    // rest are dropped.
    for (int due = m_run->takeSteps(elapsed); due > 0 && m_run; --due) {
        takeStep();
    }
    if (m_run && m_run->endDue(elapsed)) {
        // Listeners hear runningChanged(false) before finished().
        stop();
        emit finished();
        return;
    }
    wakeForNext();
}

void AutoDriver::takeStep() {
    // The index tells whether the announcement moved the panel on: if it goes from 4 to 5, the
    // second button is left alone, and if it stays at 4, that button makes the step.
    const int16_t before = m_panel.run.CurrentIndex;
    m_panel.announceNextButton->click();
    if (m_panel.run.CurrentIndex == before) {
        m_panel.stepButtons[1]->click();
    }
}

void AutoDriver::wakeForNext() {
    if (!m_run) {
        return;
    }
    const int64_t elapsed = platform::clock().nowMs() - m_startMs;
    // QTimer takes an int, so a longer wait is cut to INT32_MAX; waking early does no harm, as
    // poll() goes by the clock and arms the timer again.
    m_timer->start(static_cast<int>(std::min<int64_t>(m_run->untilNext(elapsed), INT32_MAX)));
}
