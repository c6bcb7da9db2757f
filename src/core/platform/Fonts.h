#pragma once

#include <QString>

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

} // namespace fonts
