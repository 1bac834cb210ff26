#pragma once
// Byte archive of the configuration file: little-endian 32-bit ints and version words,
// length-prefixed single-byte strings and counted lists of 32-bit numbers.
//
// A storing archive appends to an owned buffer. A loading archive reads from a span that must
// outlive it; every read is bounds-checked and throws CArchiveException instead of reading past
// the end, and a count larger than the remaining bytes could hold is refused before anything is
// allocated.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CArchiveException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CArchive {
  public:
    // A storing archive.
    CArchive();
    // A loading archive over bytes that outlive it.
    explicit CArchive(std::span<const std::uint8_t> data);

    bool IsStoring() const { return m_bStoring; }
    bool IsLoading() const { return !m_bStoring; }

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteInt(std::int32_t value);
    void WriteUInt(std::uint32_t value);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // Length prefix: < 255 one byte; 255..65533: 0xFF + 2 bytes; longer: 0xFF 0xFFFF + 4 bytes.
    void WriteString(std::string_view text);
    // Count prefix of a number list: < 0xFFFF two bytes; otherwise 0xFFFF + 4 bytes.
    void WriteCount(std::size_t count);
    void WriteIntList(const std::vector<std::int32_t>& values);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::int32_t ReadInt();
    std::uint32_t ReadUInt();
    void ReadBytes(std::span<std::uint8_t> out);
    std::string ReadString();
    // Reads a count prefix and checks that count * elementSize bytes remain.
    std::size_t ReadCount(std::size_t elementSize);
    std::vector<std::int32_t> ReadIntList();

    std::size_t Position() const { return m_nPos; }
    std::size_t Remaining() const;

    // The bytes written so far (storing archive).
    const std::vector<std::uint8_t>& Data() const { return m_arrOut; }
    // Room for that many bytes in all, so that the writes do not grow the buffer step by step.
    void Reserve(std::size_t nBytes) { m_arrOut.reserve(nBytes); }
    // The bytes written, taken out of the archive (which is then empty).
    std::vector<std::uint8_t> TakeData() { return std::exchange(m_arrOut, {}); }

  private:
    void Need(std::size_t count) const;

    bool m_bStoring;
    std::vector<std::uint8_t> m_arrOut;
    std::span<const std::uint8_t> m_in;
    std::size_t m_nPos = 0;
};
