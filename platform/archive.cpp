/*
 * Encodes numbers, strings and lists into a growing buffer, or decodes them from a borrowed span,
 * with multi-byte numbers stored low byte first. The write and read methods mirror each other, so
 * data must be read back in the order it was written. Each read checks the room through Need
 * before it moves the shared position forward, and the string and list reads are built on the
 * small ones.
 */
#include "platform/archive.h"

#include <limits>

CArchive::CArchive() : m_bStoring(true) {}

CArchive::CArchive(std::span<const std::uint8_t> data) : m_bStoring(false), m_in(data) {}

void CArchive::WriteByte(std::uint8_t value) { m_arrOut.push_back(value); }

// A word or an int goes in as one block: byte by byte, every byte would check the room again.
void CArchive::WriteWord(std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                   static_cast<std::uint8_t>(value >> 8)};
    m_arrOut.insert(m_arrOut.end(), bytes, bytes + 2);
}

void CArchive::WriteUInt(std::uint32_t value) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    m_arrOut.insert(m_arrOut.end(), bytes, bytes + 4);
}

void CArchive::WriteInt(std::int32_t value) { WriteUInt(static_cast<std::uint32_t>(value)); }

void CArchive::WriteBytes(std::span<const std::uint8_t> bytes) {
    m_arrOut.insert(m_arrOut.end(), bytes.begin(), bytes.end());
}

void CArchive::WriteString(std::string_view text) {
    // 255 itself needs the two-byte form, because 0xFF in the first byte is the escape that
    // announces it. A text of 300 characters is stored as FF 2C 01 and then its bytes; one of
    // 65534 already takes the four-byte form.
    const std::size_t n = text.size();
    if (n < 255) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        if (n > std::numeric_limits<std::uint32_t>::max())
            throw CArchiveException("string too long to store");
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteUInt(static_cast<std::uint32_t>(n));
    }
    WriteBytes({reinterpret_cast<const std::uint8_t*>(text.data()), n});
}

void CArchive::WriteCount(std::size_t count) {
    // 0xFFFF marks the long form, so 65535 elements are written as FF FF followed by FF FF 00 00.
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
    } else {
        if (count > std::numeric_limits<std::uint32_t>::max())
            throw CArchiveException("list too long to store");
        WriteWord(0xFFFF);
        WriteUInt(static_cast<std::uint32_t>(count));
    }
}

void CArchive::WriteIntList(const std::vector<std::int32_t>& values) {
    WriteCount(values.size());
    for (std::int32_t v : values) WriteInt(v);
}

std::size_t CArchive::Remaining() const { return m_bStoring ? 0 : m_in.size() - m_nPos; }

void CArchive::Need(std::size_t count) const {
    if (m_bStoring) throw CArchiveException("read from a storing archive");
    // The position never passes the size, so the subtraction cannot wrap, whereas adding a huge
    // count to the position could.
    if (count > m_in.size() - m_nPos) throw CArchiveException("unexpected end of data");
}

std::uint8_t CArchive::ReadByte() {
    Need(1);
    return m_in[m_nPos++];
}

std::uint16_t CArchive::ReadWord() {
    Need(2);
    const std::uint16_t v = static_cast<std::uint16_t>(m_in[m_nPos] | (m_in[m_nPos + 1] << 8));
    m_nPos += 2;
    return v;
}

std::uint32_t CArchive::ReadUInt() {
    Need(4);
    std::uint32_t v = 0;
    // The cast comes before the shift because a byte promoted to int would have its top bit moved
    // into the sign at 24.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(m_in[m_nPos + i]) << (8 * i);
    m_nPos += 4;
    return v;
}

std::int32_t CArchive::ReadInt() { return static_cast<std::int32_t>(ReadUInt()); }

void CArchive::ReadBytes(std::span<std::uint8_t> out) {
    Need(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = m_in[m_nPos + i];
    m_nPos += out.size();
}

std::string CArchive::ReadString() {
    std::size_t n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFF) n = ReadUInt();
    }
    // A damaged length is refused here, before the string allocates room for it.
    Need(n);
    std::string text(reinterpret_cast<const char*>(m_in.data() + m_nPos), n);
    m_nPos += n;
    return text;
}

// Dividing the remaining bytes avoids the overflow that n * elementSize could cause: with 10 bytes
// left and 4 per element, 10 / 4 gives 2, so a count of 3 throws. An element size of 0 switches
// the check off.
std::size_t CArchive::ReadCount(std::size_t elementSize) {
    std::size_t n = ReadWord();
    if (n == 0xFFFF) n = ReadUInt();
    // Refuse a count the remaining bytes cannot hold before anyone allocates for it.
    if (elementSize != 0 && n > Remaining() / elementSize)
        throw CArchiveException("count larger than the data");
    return n;
}

std::vector<std::int32_t> CArchive::ReadIntList() {
    const std::size_t n = ReadCount(4);
    std::vector<std::int32_t> values;
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i) values.push_back(ReadInt());
    return values;
}
