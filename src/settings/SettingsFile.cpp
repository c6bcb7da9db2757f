/*
 * Turns a settings buffer into a flat byte sequence and back. One template, walk, visits the
 * fields in file order and hands each to a Writer or a Reader, so encode and decode differ only in
 * the object they pass in. The bytes carry no field names or tags: a value is known only by its
 * position, and texts by the byte count before them.
 */
#include "settings/SettingsFile.h"

#include "companion/Cp932.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace SettingsFile {

namespace {

using namespace mdlIniIoEx;

/// Lead bytes of CP932's double-byte characters.
bool isLeadByte(unsigned char b) {
    // The gap from 0xA0 to 0xDF matters: half-width katakana there take a single byte.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

/// Writes the fields as the record walk meets them.
class Writer {
public:
    explicit Writer(QByteArray& out) : m_stream(&out, QIODevice::WriteOnly) {
        // QDataStream defaults to big-endian. With this setting a 16-bit 1 is stored as 01 00, and
        // the Reader must use the same order.
        m_stream.setByteOrder(QDataStream::LittleEndian);
    }
    void i16(const int16_t& v) { m_stream << static_cast<qint16>(v); }
    void i32(const int32_t& v) { m_stream << static_cast<qint32>(v); }
    void u32(const uint32_t& v) { m_stream << static_cast<quint32>(v); }
    void text(const QString& t) {
        const QByteArray bytes = textBytes(t);
        // The count is in bytes after shortening, not in characters: two double-byte characters
        // give a count of 4. No terminator follows.
        m_stream << static_cast<qint16>(bytes.size());
        m_stream.writeRawData(bytes.constData(), static_cast<int>(bytes.size()));
    }
    void cellCount() { m_stream << static_cast<qint16>(kDegitFormatCount); }

private:
    QDataStream m_stream;
};

/// Reads the fields in the same walk; past the end every number is 0.
class Reader {
public:
    explicit Reader(const QByteArray& in) : m_stream(in) {
        m_stream.setByteOrder(QDataStream::LittleEndian);
    }
    void i16(int16_t& v) {
        qint16 x = 0;
        m_stream >> x;
        v = x;
    }
    void i32(int32_t& v) {
        qint32 x = 0;
        m_stream >> x;
        v = x;
    }
    void u32(uint32_t& v) {
        quint32 x = 0;
        m_stream >> x;
        v = x;
    }
    void text(QString& t) {
        // Read as unsigned: a count above 32767 from some other writer still
        // takes its bytes instead of losing the rest of the file.
        quint16 count = 0;
        m_stream >> count;
        QByteArray bytes(count, '\0');
        const int got = count == 0 ? 0 : m_stream.readRawData(bytes.data(), count);
        // A short file yields fewer bytes than announced, and a failed read gives -1. With a count
        // of 10 and 4 bytes left, the text keeps those 4.
        bytes.truncate(std::max(got, 0));
        t = cp932::decode(bytes);
    }
    void cellCount() {
        // The stored count is read only to move past it; the array's own length decides how many
        // cells follow.
        int16_t ignored = 0;
        i16(ignored);
    }

private:
    QDataStream m_stream;
};

/// The eleven records in file order, field by field. The same walk writes
/// and reads, so the two can never disagree.
template <class Io> void walk(Io& io, SettingsBuffer& b) {
    io.text(b.folderInfo.fareFolder);
    io.text(b.folderInfo.tapeFolder);

    PanelInfo& p = b.panelInfo;
    io.i16(p.autoSeiriNum);
    io.u32(p.seiriColourOff);
    io.u32(p.seiriColourOn1);
    io.u32(p.seiriColourOn2);
    io.i16(p.seiriNumMode);
    io.i16(p.leadingZero);
    io.i16(p.builtInPanels);
    io.i16(p.panelsPerState);
    io.i16(p.offBuiltIn);
    io.i16(p.offUser);
    io.i16(p.on1BuiltIn);
    io.i16(p.on1User);
    io.i16(p.on2BuiltIn);
    io.i16(p.on2User);
    // Array lengths are not stored here, so the size of the array is itself part of the format.
    for (QString& file : p.panelFile) {
        io.text(file);
    }

    DegitInfo& d = b.degitInfo;
    io.u32(d.backColour);
    io.u32(d.unlitColour);
    io.u32(d.litColour);
    io.i16(d.showPosition);
    io.i16(d.positionCell);
    io.i16(d.countFromZero);
    io.i16(d.showTicketNo);
    io.i16(d.ticketNoCell);
    io.i16(d.showRoute);
    io.i16(d.routeCell);
    io.i16(d.showColumn);
    io.i16(d.column);
    io.i16(d.columnCell);

    ChimeiInfo& c = b.chimeiInfo;
    io.u32(c.backColour);
    io.u32(c.textColour);
    io.i16(c.fontMode);
    io.i16(c.bold);
    io.i16(c.tsugiwaMode);
    io.u32(c.tsugiwaColour);
    io.i16(c.tsugiwaFontMode);
    io.i16(c.tsugiwaBold);

    SoundInfo& s = b.soundInfo;
    io.text(s.routeSound);
    io.text(s.resetSound);
    io.i16(s.stepFixed);
    io.i16(s.stepByColumn);
    io.i16(s.stepSync);
    io.i16(s.stepAsync);
    io.text(s.stepSound);
    io.i16(s.stepColumn);
    for (QString& sound : s.stepSoundByValue) {
        io.text(sound);
    }
    io.i16(s.tapeFixed);
    io.i16(s.tapeByFlag);
    io.i16(s.tapeSync);
    io.i16(s.tapeAsync);
    io.text(s.tapeSound);
    for (QString& sound : s.tapeSoundByFlag) {
        io.text(sound);
    }

    SeiriPrevInfo& t = b.seiriPrevInfo;
    io.i16(t.usePreview);
    io.text(t.pluginFile);
    io.i16(t.dateNow);
    io.i16(t.dateAtRoute);
    io.i16(t.dateFixed);
    io.text(t.fixedDate);

    CtrlDataInfo& k = b.ctrlDataInfo;
    io.i16(k.backEntryFrame);
    io.i32(k.scrollSpeed);
    io.i32(k.scrollInterval);
    io.i16(k.lateNight);
    io.i16(k.previewOpen);
    io.i32(k.left);
    io.i32(k.top);

    io.i32(b.formInfo.left);
    io.i32(b.formInfo.top);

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
    // Walks from the start because a trail byte can look like a lead byte, so a cut point can't be
    // judged from its own byte. With a limit of 5, three double-byte characters stop at 4 rather
    // than split the third.
    qsizetype end = 0;
    while (end < bytes.size()) {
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
    // walk needs a buffer it may modify, so the caller's const one is copied; the Writer itself
    // changes nothing in it.
    SettingsBuffer copy = buffer;
    walk(writer, copy);
    return out;
}

// Fields missing from a short input come back as 0 or empty text, not as the buffer's initial
// values, and the caller gets no sign that the input ended early.
SettingsBuffer decode(const QByteArray& bytes) {
    SettingsBuffer buffer;
    Reader reader(bytes);
    walk(reader, buffer);
    return buffer;
}

} // namespace SettingsFile
