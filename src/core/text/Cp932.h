#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

/// Text on code page 932 (Shift-JIS as Japanese Windows writes it), the form in
/// which the unit's files store text and in which the system counts bytes.
namespace cp932 {

/// The CP932 bytes of text. A character that CP932 cannot hold becomes "?",
/// one byte, as the platform's conversion does.
QByteArray encode(const QString& text);

/// The text of CP932 bytes. A byte sequence that is no CP932 character becomes
/// U+FFFD; the rest of the text is still decoded.
QString decode(const QByteArray& bytes);

/// Whether byte b starts a two-byte character.
bool isLeadByte(unsigned char b);

/// Whether the two-byte code (lead byte high) is a second code of a character
/// that has another one, the one encode writes: the NEC and IBM extensions
/// hold several characters twice (ED4C and FA68, 8790 and 81E0, ...), so
/// decoding and encoding again turns these codes into the others.
bool isAlternateCode(uint16_t code);

/// The two-byte codes of bytes that encode would not give back, in order.
std::vector<uint16_t> alternateCodes(const QByteArray& bytes);

} // namespace cp932

/// Byte length of the text's CP932 form.
int32_t LenB_ASCII(const QString& text);

/// count bytes of the text's CP932 form from the 1-based byte position start,
/// turned back into text; empty when start lies past the end (or below 1).
QString MidB_ASCII(const QString& text, int32_t start, int32_t count);

/// The name of the operating system the simulator runs on.
QString GetOsInfo();
