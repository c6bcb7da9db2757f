#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace platform {

/// How much a finding matters.
enum class Severity {
    Error,   ///< refused, or shown as something else than the file holds
    Warning, ///< used, but something may not come out as meant
    Note,    ///< worth knowing; nothing is wrong
};

/// One thing a reader or a check of a file found, with the place where it
/// shows. Every reader and check gives these; where one is shown (the
/// terminal, a message box, a list) decides the words around it.
struct Finding {
    Severity severity = Severity::Error;
    QString file;    ///< the file as the reader was given it; empty when it had no name
    int line = 0;    ///< line of a text, or row or record of a table, from 1; 0 for none
    QString field;   ///< the column or key, by name or number; empty for none
    QString message; ///< the plain sentence, without place or severity
    /// Byte offset in a binary file, where lines say nothing; -1 for none.
    qint64 offset = -1;

    bool operator==(const Finding&) const = default;
};

using Findings = std::vector<Finding>;

/// A finding of severity that says message, at line and field (0 and empty
/// for none); file and offset are left for the caller.
Finding finding(Severity severity, const QString& message, int line = 0,
                const QString& field = QString());

/// How many of findings have the severity.
int countOf(const Findings& findings, Severity severity);

/// Whether any of findings is an error.
bool hasErrors(const Findings& findings);

/// The first error of findings, or null when there is none.
const Finding* firstError(const Findings& findings);

} // namespace platform
