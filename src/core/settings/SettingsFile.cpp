/*
 * Converts a settings buffer to and from the binary form of the settings file. The template walk
 * names the fields in file order, and Writer and Reader both supply the functions it calls, so
 * encode and decode share one layout. Numbers are little-endian; a text is its CP932 bytes behind
 * a 16-bit count. Reader throws platform::RunError at the first field it refuses, which fileFormat
 * turns into a plain yes or no.
 */
#include "core/settings/SettingsFile.h"

#include "core/text/Cp932.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace SettingsFile {

namespace {

using namespace Settings;

/// Lead bytes of CP932's double-byte characters.
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

/// Writes the fields as the record walk meets them.
class Writer {
public:
    explicit Writer(QByteArray& out) : m_stream(&out, QIODevice::WriteOnly) {
        // QDataStream starts out big-endian; without this a 1 would be written as 00 01 instead of
        // 01 00.
        m_stream.setByteOrder(QDataStream::LittleEndian);
    }
    void i16(const int16_t& v) { m_stream << static_cast<qint16>(v); }
    void check(const Check& v) { i16(v); }
    void flag(const Flag& v) { i16(v); }
    void index(const Index& v) { i16(v); }
    void i32(const int32_t& v) { m_stream << static_cast<qint32>(v); }
    void u32(const uint32_t& v) { m_stream << static_cast<quint32>(v); }
    void text(const QString& t) {
        const QByteArray bytes = textBytes(t);
        // The count is of encoded bytes, not characters: two double-byte characters give 4.
        // writeRawData adds no length of its own, so the count has to go out first.
        m_stream << static_cast<qint16>(bytes.size());
        m_stream.writeRawData(bytes.constData(), static_cast<int>(bytes.size()));
    }
    void cellCount() { m_stream << static_cast<qint16>(kDegitFormatCount); }

private:
    QDataStream m_stream;
};

/// Reads the fields in the same walk and refuses the first one that is not
/// all there or holds what its encoding never does.
class Reader {
public:
    explicit Reader(const QByteArray& in) : m_stream(in) {
        m_stream.setByteOrder(QDataStream::LittleEndian);
    }
    void i16(int16_t& v) {
        // A failed read leaves x at 0, so the status is checked before v is assigned; otherwise a
        // file that ends early would pass as one full of zeros.
        qint16 x = 0;
        m_stream >> x;
        ensureRead();
        v = x;
    }
    void check(Check& v) {
        i16(v);
        ensure(v == 0 || v == 1 || v == 2);
    }
    void flag(Flag& v) {
        i16(v);
        ensure(v == kFlagCleared || v == kFlagSelected);
    }
    void index(Index& v) {
        i16(v);
        // -1 means nothing selected. There is no upper limit here, so an index beyond the end of
        // its list still decodes.
        ensure(v >= -1);
    }
    void i32(int32_t& v) {
        qint32 x = 0;
        m_stream >> x;
        ensureRead();
        v = x;
    }
    void u32(uint32_t& v) {
        quint32 x = 0;
        m_stream >> x;
        ensureRead();
        v = x;
    }
    void text(QString& t) {
        // Read as unsigned: a count above 32767 from some other writer still
        // takes its bytes instead of losing the rest of the file.
        quint16 count = 0;
        m_stream >> count;
        ensureRead();
        QByteArray bytes(count, '\0');
        // A short raw read shows in the return value, so that is compared with count rather than
        // the stream's status. An empty text has no bytes to fetch and skips the read.
        if (count != 0 && m_stream.readRawData(bytes.data(), count) != count) {
            throw platform::RunError(kErrCutShort);
        }
        t = cp932::decode(bytes);
    }
    void cellCount() {
        // The count is read just to move past its two bytes. The number of cells comes from the
        // size of degitFormat, whatever the file says.
        int16_t ignored = 0;
        i16(ignored);
    }
    /// After the last field: a file of ours ends there.
    void finish() { ensure(m_stream.atEnd()); }

private:
    void ensureRead() {
        if (m_stream.status() != QDataStream::Ok) {
            throw platform::RunError(kErrCutShort);
        }
    }
    // For bytes that are present but hold a value the field does not allow; ensureRead covers
    // bytes that are missing. The two throw different error codes.
    static void ensure(bool ok) {
        if (!ok) {
            throw platform::RunError(kErrBadFormat);
        }
    }

    QDataStream m_stream;
};

/// The eleven records in file order, field by field. The same walk writes
/// and reads, so the two can never disagree.
template <class Io> void walk(Io& io, SettingsBuffer& b) {
    // The order and width of these calls are the file layout. Adding, removing or moving one
    // shifts the bytes of the fields after it, so files already written would be misread or
    // refused.
    io.text(b.folderInfo.fareFolder);
    io.text(b.folderInfo.tapeFolder);

    PanelInfo& p = b.panelInfo;
    io.check(p.autoSeiriNum);
    io.u32(p.seiriColourOff);
    io.u32(p.seiriColourOn1);
    io.u32(p.seiriColourOn2);
    io.index(p.seiriNumMode);
    io.check(p.leadingZero);
    io.flag(p.builtInPanels);
    io.flag(p.panelsPerState);
    io.flag(p.offBuiltIn);
    io.flag(p.offUser);
    io.flag(p.on1BuiltIn);
    io.flag(p.on1User);
    io.flag(p.on2BuiltIn);
    io.flag(p.on2User);
    for (QString& file : p.panelFile) {
        io.text(file);
    }

    DegitInfo& d = b.degitInfo;
    io.u32(d.backColour);
    io.u32(d.unlitColour);
    io.u32(d.litColour);
    io.check(d.showPosition);
    io.index(d.positionCell);
    io.check(d.countFromZero);
    io.check(d.showTicketNo);
    io.index(d.ticketNoCell);
    io.check(d.showRoute);
    io.index(d.routeCell);
    io.check(d.showColumn);
    io.index(d.column);
    io.index(d.columnCell);

    ChimeiInfo& c = b.chimeiInfo;
    io.u32(c.backColour);
    io.u32(c.textColour);
    io.index(c.fontMode);
    io.check(c.bold);
    io.index(c.tsugiwaMode);
    io.u32(c.tsugiwaColour);
    io.index(c.tsugiwaFontMode);
    io.check(c.tsugiwaBold);

    SoundInfo& s = b.soundInfo;
    io.text(s.routeSound);
    io.text(s.resetSound);
    io.flag(s.stepFixed);
    io.flag(s.stepByColumn);
    io.flag(s.stepSync);
    io.flag(s.stepAsync);
    io.text(s.stepSound);
    io.index(s.stepColumn);
    for (QString& sound : s.stepSoundByValue) {
        io.text(sound);
    }
    io.flag(s.tapeFixed);
    io.flag(s.tapeByFlag);
    io.flag(s.tapeSync);
    io.flag(s.tapeAsync);
    io.text(s.tapeSound);
    for (QString& sound : s.tapeSoundByFlag) {
        io.text(sound);
    }

    SeiriPrevInfo& t = b.seiriPrevInfo;
    io.check(t.usePreview);
    io.text(t.pluginFile);
    io.flag(t.dateNow);
    io.flag(t.dateAtRoute);
    io.flag(t.dateFixed);
    io.text(t.fixedDate);

    CtrlDataInfo& k = b.ctrlDataInfo;
    io.i16(k.backEntryFrame);
    io.i32(k.scrollSpeed);
    io.i32(k.scrollInterval);
    io.check(k.lateNight);
    io.check(k.previewOpen);
    io.i32(k.left);
    io.i32(k.top);

    io.i32(b.formInfo.left);
    io.i32(b.formInfo.top);

    // No count precedes the colours; the size of the array alone fixes how many are written and
    // read.
    for (uint32_t& colour : b.customColors) {
        io.u32(colour);
    }

    io.cellCount();
    for (DegitFormat& cell : b.degitFormat) {
        io.i16(cell.Shift);
        io.i16(cell.ZeroMode);
        io.i16(cell.FillZero);
    }
}

} // namespace

QByteArray textBytes(const QString& text) {
    QByteArray bytes = cp932::encode(text);
    if (bytes.size() <= kMaxTextBytes) {
        return bytes;
    }
    // Steps from the start because the second byte of a CP932 pair can have the value of a lead
    // byte, so looking back from the cut could not tell them apart. With a limit of 5, three
    // double-byte characters would stop at 4 and not leave half a character.
    qsizetype end = 0;
    while (end < bytes.size()) {
        // The cast matters where char is signed: 0x81 would arrive as a negative number and miss
        // the lead byte ranges.
        const qsizetype width = isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + width > kMaxTextBytes) {
            break;
        }
        end += width;
    }
    bytes.truncate(end);
    return bytes;
}

QByteArray encode(const SettingsBuffer& buffer) {
    QByteArray out;
    Writer writer(out);
    // walk takes a non-const buffer because Reader assigns through the same references; Writer
    // leaves the copy's fields unchanged.
    SettingsBuffer copy = buffer;
    walk(writer, copy);
    return out;
}

SettingsBuffer decode(const QByteArray& bytes) {
    // Filled locally, so when Reader throws midway the half-read records are dropped and the
    // caller gets no buffer at all.
    SettingsBuffer buffer;
    Reader reader(bytes);
    walk(reader, buffer);
    reader.finish();
    return buffer;
}

// The check is a full decode whose result is thrown away, so a file passes exactly when decode
// would accept it. Exceptions other than RunError are not caught here.
SettingsIo::Format fileFormat() {
    return {kMaxFileSize, [](const QByteArray& bytes) {
                try {
                    decode(bytes);
                    return true;
                } catch (const platform::RunError&) {
                    return false;
                }
            }};
}

} // namespace SettingsFile
