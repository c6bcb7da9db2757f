#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/// Text for a terminal, where a Japanese character takes two columns and a
/// line may break between two of them as well as at a space.
namespace terminal {

/// The columns text takes: two for each wide (East Asian) character, one for
/// the others.
int columns(QStringView text);

/// text cut into lines of at most width columns: at spaces (which the break
/// takes), and between Japanese characters, but never before a closing
/// bracket or punctuation (、。）」 …) nor after an opening bracket. A word
/// longer than a line stays whole on a line of its own.
QStringList wrap(const QString& text, int width);

} // namespace terminal
