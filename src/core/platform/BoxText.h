#pragma once

#include <QString>

class QFontMetrics;

namespace platform {

/// The text of a message box with its long lines broken where a reader
/// expects a break, so that the box never has to wrap a line inside a word
/// ("扱えませ／ん。"): after a Japanese stop, comma or colon, a closing
/// bracket or a path separator, and after a space or full-width space. Each
/// line is made at most width pixels wide where such places allow; a line
/// without one stays whole. Line breaks of the text are kept (as "\n").
QString boxLines(const QString& text, const QFontMetrics& metrics, int width);

} // namespace platform
