#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

// Whole runs of the program 417 under a private X server (Xvfb): from the
// launch to the display window mapped on the screen, and a --capture run
// beside the process floor of --help. FARE417_BENCH_BASELINE names a folder
// holding another build's 417; its runs then alternate with this build's, so
// that both see the same load of the machine, and the figures stand side by
// side.

namespace {

/// One run's wall time and the processor time it took, all threads.
struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    bool ok = false;
};

double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// A private X server on a free display, for the length of one benchmark.
class XServer {
public:
    XServer() {
        // A display of its own, clear of the usual numbers other servers on
        // the machine take; the server tells on standard output when ready,
        // and does not reset (refusing connections for a moment) each time
        // its last client leaves.
        int number = 300 + static_cast<int>(QCoreApplication::applicationPid() % 500);
        while (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
            ++number;
        }
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral(":%1").arg(number), QStringLiteral("-displayfd"),
                         QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1920x1080x24"), QStringLiteral("-noreset"),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray out;
        while (m_process.waitForReadyRead(5000)) {
            out += m_process.readAllStandardOutput();
            if (out.contains('\n')) {
                m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
                break;
            }
        }
    }
    ~XServer() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    /// Empty when no server could be started.
    const QString& display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

struct Program {
    QString name;
    QString path;
};

/// This build's 417, then the baseline's when one is named.
std::vector<Program> programs() {
    std::vector<Program> list{
        {QStringLiteral("new"), QCoreApplication::applicationDirPath() + QStringLiteral("/417")}};
    const QString baseline = qEnvironmentVariable("FARE417_BENCH_BASELINE");
    if (!baseline.isEmpty()) {
        list.push_back({QStringLiteral("old"), QDir(baseline).filePath(QStringLiteral("417"))});
    }
    return list;
}

QProcessEnvironment runEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!env.contains(QStringLiteral("SDL_AUDIODRIVER"))) {
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    }
    return env;
}

/// Runs program with args to its end.
Run runToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const double cpu0 = childrenCpuMs();
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    run.ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
             process.exitCode() == 0;
    run.wallMs = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
    run.cpuMs = childrenCpuMs() - cpu0;
    return run;
}

/// Starts program and times it until the first top-level window is mapped
/// on the X server, as an X client watching the root window sees it. The
/// program is told to end after its first paint; its processor time counts
/// to its end, the background loads of the start included.
Run runToMapped(const QString& program, const QStringList& args, QProcessEnvironment env) {
    Run run;
    const QString display = env.value(QStringLiteral("DISPLAY"));
    QProcess watcher;
    watcher.start(QStringLiteral("xev"),
                  {QStringLiteral("-display"), display, QStringLiteral("-root"),
                   QStringLiteral("-event"), QStringLiteral("substructure"),
                   QStringLiteral("-event"), QStringLiteral("property")});
    if (!watcher.waitForStarted(5000)) {
        return run;
    }
    // The watcher is ready once it sees a property of the root change.
    QByteArray seen;
    for (int tries = 0; tries < 50 && !seen.contains("PropertyNotify"); ++tries) {
        QProcess::execute(QStringLiteral("xprop"),
                          {QStringLiteral("-display"), display, QStringLiteral("-root"),
                           QStringLiteral("-f"), QStringLiteral("FARE417_BENCH"),
                           QStringLiteral("8s"), QStringLiteral("-set"),
                           QStringLiteral("FARE417_BENCH"), QString::number(tries)});
        watcher.waitForReadyRead(100);
        seen += watcher.readAllStandardOutput();
    }
    if (!seen.contains("PropertyNotify")) {
        return run;
    }
    seen.clear();
    env.insert(QStringLiteral("FARE417_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const double cpu0 = childrenCpuMs();
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    while (watcher.waitForReadyRead(10000)) {
        seen += watcher.readAllStandardOutput();
        if (seen.contains("MapNotify")) {
            run.wallMs = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
            run.ok = true;
            break;
        }
    }
    process.waitForFinished(30000);
    run.cpuMs = childrenCpuMs() - cpu0;
    watcher.kill();
    watcher.waitForFinished(5000);
    return run;
}

} // namespace

// From the launch of 417 to its display window mapped under X: the whole
// start (options, display, control panel, settings file). Goal: 100 ms.
static void BM_ExecToDisplayMappedUnderX(benchmark::State& state) {
    XServer x;
    if (x.display().isEmpty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    QTemporaryDir dir;
    const std::vector<Program> list = programs();
    std::vector<std::vector<double>> mapped(list.size());
    std::vector<std::vector<double>> cpu(list.size());
    for (auto _ : state) {
        for (size_t i = 0; i < list.size(); ++i) {
            const QString settings = dir.filePath(list[i].name + QStringLiteral(".ini"));
            const Run run = runToMapped(list[i].path, {QStringLiteral("--settings"), settings},
                                        runEnvironment(x.display()));
            if (!run.ok) {
                state.SkipWithError("417 mapped no window");
                return;
            }
            mapped[i].push_back(run.wallMs);
            cpu[i].push_back(run.cpuMs);
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string name = list[i].name.toStdString();
        state.counters[name + "_p50_ms"] = median(mapped[i]);
        state.counters[name + "_max_ms"] = *std::max_element(mapped[i].begin(), mapped[i].end());
        state.counters[name + "_run_cpu_ms"] = median(cpu[i]);
    }
}
BENCHMARK(BM_ExecToDisplayMappedUnderX)->Iterations(15)->Unit(benchmark::kMillisecond);

// A --capture run from launch to exit under X, beside --help, the floor of
// starting the process at all. Goal: capture at most 3 x the floor, and the
// processor time of the run close to its wall time (no threads spinning).
static void BM_CaptureRunBesideHelp(benchmark::State& state) {
    XServer x;
    if (x.display().isEmpty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    QTemporaryDir dir;
    const std::vector<Program> list = programs();
    std::vector<std::vector<double>> help(list.size());
    std::vector<std::vector<double>> capture(list.size());
    std::vector<std::vector<double>> captureCpu(list.size());
    for (auto _ : state) {
        for (size_t i = 0; i < list.size(); ++i) {
            const QString settings = dir.filePath(list[i].name + QStringLiteral(".ini"));
            const QProcessEnvironment env = runEnvironment(x.display());
            const Run h = runToEnd(list[i].path, {QStringLiteral("--help")}, env);
            const Run c =
                runToEnd(list[i].path,
                         {QStringLiteral("--settings"), settings, QStringLiteral("--capture"),
                          dir.filePath(list[i].name + QStringLiteral(".png"))},
                         env);
            if (!h.ok || !c.ok) {
                state.SkipWithError("417 --help or --capture failed");
                return;
            }
            help[i].push_back(h.wallMs);
            capture[i].push_back(c.wallMs);
            captureCpu[i].push_back(c.cpuMs);
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string name = list[i].name.toStdString();
        const double floor = median(help[i]);
        const double run = median(capture[i]);
        state.counters[name + "_help_ms"] = floor;
        state.counters[name + "_capture_ms"] = run;
        state.counters[name + "_capture_cpu_ms"] = median(captureCpu[i]);
        state.counters[name + "_x_floor"] = floor > 0 ? run / floor : 0;
    }
}
BENCHMARK(BM_CaptureRunBesideHelp)->Iterations(15)->Unit(benchmark::kMillisecond);
