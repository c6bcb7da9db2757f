#pragma once

#include <QStringList>

class QIODevice;

/// The command-line converter and checker for the files people make for the
/// simulator: fare files (.hy3) to CSV and back, announcement lists
/// (<route>tp.csv) between code page 932 and UTF-8, and checks of those and
/// of ticket plug-ins (.4SP); and the import of GTFS-JP feeds (gtfs lists a
/// feed's routes, fromgtfs writes one route's files). Kept apart from its
/// main so that it runs on any streams.
namespace Hy3Tool {

inline constexpr int kExitOk = 0;     ///< done; check: no errors
inline constexpr int kExitFaulty = 1; ///< the input is faulty; check: errors found
inline constexpr int kExitUsage = 2;  ///< wrong arguments, or a file that cannot be read or written

/// Where "-" reads from and writes to, and where messages go.
struct Streams {
    QIODevice* in = nullptr;
    QIODevice* out = nullptr;
    QIODevice* err = nullptr;
};

/// Runs the command of args (without the program name); returns the exit code.
int run(const QStringList& args, const Streams& io);

} // namespace Hy3Tool
