#pragma once
// Builds expected file bytes by hand, independently of the archive code under test.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class Bytes {
  public:
    Bytes& raw(std::initializer_list<int> bytes) {
        for (int b : bytes) m_data.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    Bytes& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) m_data.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    Bytes& u16(std::uint16_t v) {
        m_data.push_back(static_cast<std::uint8_t>(v));
        m_data.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    // Short strings only (< 255): one length byte.
    Bytes& str(const std::string& s) {
        m_data.push_back(static_cast<std::uint8_t>(s.size()));
        m_data.insert(m_data.end(), s.begin(), s.end());
        return *this;
    }
    // A number list with a two-byte count.
    Bytes& list(std::initializer_list<std::int32_t> values) {
        u16(static_cast<std::uint16_t>(values.size()));
        for (std::int32_t v : values) i32(v);
        return *this;
    }
    Bytes& append(const Bytes& other) {
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return *this;
    }
    // Port settings of the default port: version 1, kind 0, number 0, no name, 9600 8N1, no flow
    // control, both directions enabled.
    Bytes& defaultPortPart() {
        return i32(1).i32(0).i32(0).str("").i32(9600).i32(8).i32(0).i32(1).i32(0).i32(1).i32(1);
    }
    // The default display position record, version 7.
    Bytes& defaultDsplyPosition() {
        return i32(7)
            .i32(0)
            .i32(0)
            .list({0, 0})
            .list({0, 0})
            .list({-1, -1, -1})
            .list({-1, -1, -1})
            .i32(0)
            .i32(0)
            .i32(1)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(1)
            .i32(0)
            .i32(0);
    }
    // Version word, options and the four strings of a file.
    Bytes& header(std::uint32_t version, int numDsply, int maxSet = 7) {
        return i32(static_cast<std::int32_t>(version))
            .i32(numDsply)
            .i32(maxSet)
            .str("Home")
            .str("Visitor")
            .str("H")
            .str("V");
    }

    const std::vector<std::uint8_t>& data() const { return m_data; }
    std::size_t size() const { return m_data.size(); }

  private:
    std::vector<std::uint8_t> m_data;
};
