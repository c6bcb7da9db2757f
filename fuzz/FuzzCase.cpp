/*
 * Keeps the table of fuzz bodies that static initializers fill, and the helpers those bodies
 * share. A body reports a broken invariant through fail, which hands the text to the installed
 * handler or ends the process. split cuts one flat input into length-prefixed pieces, and join
 * builds such an input from pieces.
 */
#include "FuzzCase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

// A function-local static is built on its first use, so registrations from other source files work
// in whatever order their static initializers run.
std::vector<Case>& registry() {
    static std::vector<Case> all;
    return all;
}

std::function<void(const std::string&)>& failHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

} // namespace

int registerCase(const char* name, Body body) {
    registry().push_back({name, body});
    return static_cast<int>(registry().size());
}

const std::vector<Case>& cases() {
    return registry();
}

const Case* findCase(const std::string& name) {
    for (const Case& c : registry()) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

void fail(const char* condition, const char* file, int line) {
    const std::string what =
        std::string(file) + ":" + std::to_string(line) + ": invariant broken: " + condition;
    // A handler that returns falls through to the abort below, which keeps the noreturn promise;
    // only a throw gets past it.
    if (failHandler()) {
        failHandler()(what);
    }
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void setFailHandler(std::function<void(const std::string& what)> handler) {
    failHandler() = std::move(handler);
}

QString scratchDir() {
    static const auto dir = std::make_unique<QTemporaryDir>();
    return dir->path();
}

QString writeScratch(const QString& name, QByteArrayView bytes) {
    const QString path = QDir(scratchDir()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size()) {
        return {};
    }
    return path;
}

// With two pieces, the bytes 03 00 61 62 63 64 give "abc" and "d". The result has the requested
// number of pieces even for short input, with empty ones at the end.
std::vector<QByteArray> split(const uint8_t* data, size_t size, int pieces) {
    std::vector<QByteArray> out;
    size_t at = 0;
    for (int i = 0; i + 1 < pieces; ++i) {
        size_t length = 0;
        if (at + 2 <= size) {
            length = data[at] | (size_t{data[at + 1]} << 8);
            at += 2;
        } else {
            // A single byte left over cannot hold a length and is dropped, so this piece and the
            // later ones are empty.
            at = size;
        }
        // A length beyond the input is cut to what remains.
        length = std::min(length, size - at);
        out.emplace_back(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
        at += length;
    }
    out.emplace_back(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(size - at));
    return out;
}

QByteArray join(const std::vector<QByteArray>& pieces) {
    QByteArray out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i + 1 < pieces.size()) {
            const auto length = static_cast<uint16_t>(pieces[i].size());
            out.append(static_cast<char>(length & 0xFF));
            out.append(static_cast<char>(length >> 8));
        }
        out.append(pieces[i]);
    }
    return out;
}

} // namespace fuzz
