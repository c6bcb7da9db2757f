#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace fonts {

/// Font names the unit's own windows ask for.
inline const QString kGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString kMincho = QStringLiteral("ＭＳ 明朝");
inline const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kNumC1 = QStringLiteral("H_NumC1");
/// The digit faces of the digit cells. The cells draw them with their own
/// code (DigitFace), so these names need no font behind them.
inline const QString kDegitA = QStringLiteral("H_DegitA");
inline const QString kDegitB = QStringLiteral("H_DegitB");
inline const QString kDegitC = QStringLiteral("H_DegitC");

/// Maps the faces of the original platform onto the faces Debian ships: IPA
/// for the Japanese faces and for the ticket-number face. Call once after the
/// application object exists and before any window is built.
void installSubstitutions();

/// The installed face that stands for a name of the unit's (kGothic ...):
/// the first of its substitutions that installedFamilies holds, in the
/// spelling the database gives it; name itself when none is installed or
/// name has no substitutions. A font asked for by that face draws as one
/// asked for by the unit's name, and spares the font database a search of
/// every installed font for stand-ins of a name it does not hold (about
/// 2 ms a name at each start).
QString face(const QString& name, const QStringList& installedFamilies);
/// The same over the running application's font database, kept once asked.
/// Call after installSubstitutions().
QString face(const QString& name);

/// Words of the unit's own texts that a Japanese face must draw.
inline const QString kJapaneseSample = QStringLiteral("次は運賃");

/// The font database's answer: whether the installed family draws every
/// character of text with its own glyphs.
using DrawsText = std::function<bool(const QString& family, const QString& text)>;

/// Without a face for Japanese every label, key and the strip come out as
/// empty boxes. Given the installed families, the note saying so, naming the
/// faces the windows ask for and how to install them; empty when one of the
/// families draws kJapaneseSample. The families the substitutions name are
/// asked first, so that a machine with them asks about one family only.
QString missingJapaneseFontNote(const QStringList& families, const DrawsText& draws);

/// The font database's answer for the running application: the family's own
/// glyphs, not those of the faces that stand in for characters it lacks.
bool drawsWithOwnGlyphs(const QString& family, const QString& text);

/// The note over the running application's font database.
QString missingJapaneseFontNote();

} // namespace fonts
