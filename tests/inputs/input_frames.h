#pragma once
// Frames and display texts for input tests, built byte by byte as the devices send them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/console_text.h"

using Bytes = std::vector<std::uint8_t>;

// A 39-byte switch frame; the switch number is written as up to three characters of text at
// bytes 18 to 20 (zero bytes after a shorter text).
inline Bytes SwitchFrameText(std::string_view number, std::string_view tag = "SWITCH\\MSG",
                             std::uint8_t byte6 = 0x06) {
    Bytes f(39, 0x00);
    f[0] = 0x55;
    f[1] = 0xAA;
    f[2] = 0x01;
    f[6] = byte6;
    for (std::size_t i = 0; i < tag.size() && i < 10; ++i)
        f[8 + i] = static_cast<std::uint8_t>(tag[i]);
    for (std::size_t i = 0; i < number.size() && i < 3; ++i)
        f[18 + i] = static_cast<std::uint8_t>(number[i]);
    for (std::size_t i = 21; i < 39; ++i) f[i] = static_cast<std::uint8_t>(0x30 + i % 10);
    return f;
}

inline Bytes SwitchFrame(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return SwitchFrameText(text);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A converted console text: all blanks, with fields written at their positions.
class RtdText {
  public:
    RtdText() { m_text.fill(' '); }
    RtdText& Put(int position, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            m_text[position + i] = static_cast<std::uint8_t>(text[i]);
        return *this;
    }
    const std::uint8_t* data() const { return m_text.data(); }
    const std::array<std::uint8_t, kConsoleTextLength>& Array() const { return m_text; }

  private:
    std::array<std::uint8_t, kConsoleTextLength> m_text{};
};
