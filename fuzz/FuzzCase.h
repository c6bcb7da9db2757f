#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The body of a fuzz target, kept apart from libFuzzer's entry point so that
/// the ordinary tests can feed the inputs that once failed through the very
/// same code.
namespace fuzz {

using Body = void (*)(const uint8_t* data, size_t size);

struct Case {
    const char* name;
    Body body;
};

/// Adds a case to the cases of this binary; returns a dummy for static
/// registration.
int registerCase(const char* name, Body body);
const std::vector<Case>& cases();
const Case* findCase(const std::string& name);

/// Reports an invariant that does not hold. Without a handler it prints
/// the condition and aborts, which libFuzzer takes for a crash and keeps the
/// input of; the tests install a handler that throws.
[[noreturn]] void fail(const char* condition, const char* file, int line);
void setFailHandler(std::function<void(const std::string& what)> handler);

/// A folder for the files a case writes, for the life of the process.
QString scratchDir();
/// Writes bytes to name inside scratchDir(); returns the full path, empty
/// when the file could not be written.
QString writeScratch(const QString& name, QByteArrayView bytes);

/// The seams of the windows' cases for the time of one input: a manual
/// clock, message boxes answered OK without showing, and the settings file
/// in scratchDir(). Put back as they were at the end, so that the tests that
/// run after a case in the same process see the defaults.
class WindowSeams {
public:
    WindowSeams();
    ~WindowSeams();
    WindowSeams(const WindowSeams&) = delete;
    WindowSeams& operator=(const WindowSeams&) = delete;
    /// The settings file the windows read and write.
    static QString settingsPath();
};

/// Splits an input into pieces: each piece but the last is preceded by its
/// 16-bit little-endian length; the last takes the rest.
std::vector<QByteArray> split(const uint8_t* data, size_t size, int pieces);
/// The inverse of split, for making seeds.
QByteArray join(const std::vector<QByteArray>& pieces);

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::fuzz::fail(#cond, __FILE__, __LINE__);                                               \
        }                                                                                          \
    } while (0)

/// Defines the body of case NAME: data and size are the input.
#define FUZZ_CASE(NAME)                                                                            \
    static void NAME##_body(const uint8_t* data, size_t size);                                     \
    [[maybe_unused]] static const int NAME##_registered =                                          \
        ::fuzz::registerCase(#NAME, NAME##_body);                                                  \
    static void NAME##_body(const uint8_t* data, size_t size)
