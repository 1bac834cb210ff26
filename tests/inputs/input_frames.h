#pragma once
// Frames and display texts for input tests, built byte by byte as the devices send them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/mdp_frame.h"
#include "inputs/console_text_reader.h"
#include "inputs/switch_frame.h"

using Bytes = std::vector<std::uint8_t>;

// A switch frame for switch number n (0..999), or with bytes 18 to 20 given as text.
inline Bytes SwitchFrame(int n) {
    const auto frame = EncodeSwitchFrame(n);
    return frame ? Bytes(frame->begin(), frame->end()) : Bytes{};
}
inline Bytes SwitchFrameText(std::string_view number) {
    const SwitchFrameBytes frame = EncodeSwitchFrameText(number);
    return Bytes(frame.begin(), frame.end());
}

// A console frame's check byte: CRC-8 of bytes 2 to 21.
inline Bytes WithCheck(Bytes f) {
    f[22] = MdpCrc8(std::span<const std::uint8_t>(f.data() + 2, 20));
    return f;
}

// A console frame of the given type byte with its real check byte, its display text all `fill`
// (no court's text: the content is the conversion's to judge).
inline Bytes ConsoleFrame(std::uint8_t type, std::uint8_t fill = 0x20) {
    Bytes f(23, fill);
    f[0] = 0x55;
    f[1] = 0xAA;
    f[2] = type;
    f[3] = 0x44;
    f[4] = f[5] = 0x00;
    return WithCheck(f);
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
    const std::array<std::uint8_t, kConsoleTextSize>& Array() const { return m_text; }

  private:
    std::array<std::uint8_t, kConsoleTextSize> m_text{};
};
