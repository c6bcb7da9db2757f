/*
 * Builds findings and answers questions about a list of them by scanning it from the front;
 * hasErrors rests on firstError, so both stop at the first error.
 */
#include "core/platform/Findings.h"

#include <algorithm>

namespace platform {

Finding finding(Severity severity, const QString& message, int line, const QString& field) {
    Finding f;
    f.severity = severity;
    f.line = line;
    f.field = field;
    f.message = message;
    return f;
}

int countOf(const Findings& findings, Severity severity) {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.severity == severity;
    }));
}

bool hasErrors(const Findings& findings) {
    return firstError(findings) != nullptr;
}

const Finding* firstError(const Findings& findings) {
    const auto it = std::find_if(findings.begin(), findings.end(),
                                 [](const Finding& f) { return f.severity == Severity::Error; });
    // The pointer aims into findings itself, so it lasts only until that vector changes or ends.
    return it == findings.end() ? nullptr : &*it;
}

} // namespace platform
