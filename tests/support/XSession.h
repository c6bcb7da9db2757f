#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <optional>

/// An X server of a test's own: Xvfb on a display number it picks itself
/// (-displayfd, so that tests running side by side never meet), with openbox
/// managing its windows when asked, both stopped when the session goes. The
/// program under test runs on it as a user's would, and the X tools look at
/// its windows from outside. Every wait is bounded.
class XSession {
public:
    enum class Manager { None, Openbox };

    /// The programs a session needs that this machine lacks, by name; empty
    /// when it has them all.
    static QStringList missingTools(Manager manager) {
        QStringList needed{QStringLiteral("Xvfb"), QStringLiteral("xdotool"),
                           QStringLiteral("xprop"), QStringLiteral("xwininfo")};
        if (manager == Manager::Openbox) {
            needed.append(QStringLiteral("openbox"));
        }
        QStringList missing;
        for (const QString& tool : needed) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                missing.append(tool);
            }
        }
        return missing;
    }

    XSession(QSize screen, Manager manager) {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // The display number comes on standard output once the server listens.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-noreset")});
        m_server.start();
        QDeadlineTimer deadline(kStartMs);
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            m_server.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        }
        bool ok = false;
        const int number = m_server.readLine().trimmed().toInt(&ok);
        if (!ok) {
            m_problem = QStringLiteral("Xvfb gave no display number: ") +
                        QString::fromLocal8Bit(m_server.readAllStandardError());
            return;
        }
        m_display = QStringLiteral(":%1").arg(number);
        if (manager == Manager::Openbox) {
            // Its own configuration folder: openbox's defaults, whatever the
            // user running the tests has chosen.
            QProcessEnvironment env = environment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_home.filePath(QStringLiteral("config")));
            m_manager.setProcessEnvironment(env);
            m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            const bool managing = waitFor(
                [this] {
                    return tool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"),
                                 QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id"));
                },
                kStartMs);
            if (!managing) {
                m_problem = QStringLiteral("openbox did not start: ") +
                            QString::fromLocal8Bit(m_manager.readAllStandardError());
            }
        }
    }

    ~XSession() {
        for (QProcess* process : {&m_manager, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(kStopMs)) {
                    process->kill();
                    process->waitForFinished(kStopMs);
                }
            }
        }
    }

    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    /// Empty once the server (and its window manager) runs; else why not.
    const QString& problem() const { return m_problem; }

    /// The environment of a program on this display: the program's own
    /// platform plugin, silent sound, a runtime folder of the session's.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        return env;
    }

    /// Runs an X tool on this display and returns what it printed; empty when
    /// it failed or took longer than timeoutMs.
    QString tool(const QString& program, const QStringList& arguments,
                 int timeoutMs = kToolMs) const {
        QProcess run;
        run.setProcessEnvironment(environment());
        run.start(program, arguments);
        if (!run.waitForFinished(timeoutMs)) {
            run.kill();
            run.waitForFinished(kStopMs);
            return QString();
        }
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            return QString();
        }
        return QString::fromUtf8(run.readAllStandardOutput());
    }

    /// The visible window of the process pid whose title is exactly title.
    std::optional<qulonglong> window(qint64 pid, const QString& title) const {
        const QString found = tool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--all"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid), QStringLiteral("--name"),
                                    QLatin1Char('^') + regexLiteral(title) + QLatin1Char('$')});
        bool ok = false;
        const qulonglong id = found.section(QLatin1Char('\n'), 0, 0).toULongLong(&ok);
        return ok ? std::optional<qulonglong>(id) : std::nullopt;
    }

    /// The managed windows from the bottom of the stack to its top, as the
    /// window manager keeps them; empty without one.
    QList<qulonglong> stacking() const {
        const QString line =
            tool(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QList<qulonglong> ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (const QRegularExpressionMatch& m : hex.globalMatch(line)) {
            ids.append(m.captured().toULongLong(nullptr, 16));
        }
        return ids;
    }

    /// Where a window's client area lies on the screen.
    QRect geometry(qulonglong window) const {
        const QString info =
            tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
        const auto value = [&info](const char* key) {
            const QRegularExpression re(
                QStringLiteral("^\\s*%1:\\s*(-?\\d+)$").arg(QLatin1String(key)),
                QRegularExpression::MultilineOption);
            return re.match(info).captured(1).toInt();
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                     value("Height"));
    }

    /// Where a window lies with the window manager's frame around it: its
    /// client area grown by the frame's extents (none without a manager).
    QRect frame(qulonglong window) const {
        const QString line =
            tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                           QStringLiteral("_NET_FRAME_EXTENTS")});
        static const QRegularExpression extents(
            QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
        const QRegularExpressionMatch m = extents.match(line);
        const QMargins margins = m.hasMatch()
                                     ? QMargins(m.captured(1).toInt(), m.captured(3).toInt(),
                                                m.captured(2).toInt(), m.captured(4).toInt())
                                     : QMargins();
        return geometry(window).marginsAdded(margins);
    }

    /// Asks check() until it holds or timeoutMs has passed; whether it held.
    /// Only for what a server or another process does in its own time.
    static bool waitFor(const std::function<bool()>& check, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (check()) {
                return true;
            }
            if (deadline.hasExpired()) {
                return false;
            }
            QThread::msleep(kPollMs);
        }
    }

    static constexpr int kStartMs = 15000;
    static constexpr int kStopMs = 5000;
    static constexpr int kToolMs = 5000;
    static constexpr int kPollMs = 25;

private:
    /// text as a POSIX extended expression that matches it alone; only the
    /// ASCII signs are special there.
    static QString regexLiteral(const QString& text) {
        QString out;
        for (QChar c : text) {
            if (QStringLiteral("\\^$.|?*+()[]{}").contains(c)) {
                out += QLatin1Char('\\');
            }
            out += c;
        }
        return out;
    }

    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    QString m_problem;
};
