#include "outputs/char_width.h"

#include <array>

namespace {
// Characters 32 to 126 of the matrix font.
constexpr std::array<unsigned char, 95> BuildPrintableWidths() {
    std::array<unsigned char, 95> w{};
    auto set = [&w](std::string_view chars, unsigned char width) {
        for (char c : chars) w[static_cast<unsigned char>(c) - 32] = width;
    };
    set(" @!\"#$%&()*+/:;<=>?[\\]^_`{|}~", 0);
    set(".i", 1);
    set("',", 2);
    set("-1Iabcdefhjlopstu", 3);
    set("02356789ABCDEFGHJKLNOPRSUZgknrz", 4);
    set("4MQTVWXYmqvwxy", 5);
    return w;
}
constexpr std::array<unsigned char, 95> kPrintableWidths = BuildPrintableWidths();
}  // namespace

int MatrixCharWidth(unsigned char c) {
    if (c >= 32 && c <= 126) return kPrintableWidths[c - 32];
    // Outside the font's printable range: accented Latin-1 letters (0xC0 to 0xFF except the
    // multiplication and division signs) are drawn as wide as most plain letters, 4 columns.
    // Everything else (control characters, DEL, the Latin-1 signs 0x80 to 0xBF) is counted at
    // the widest width of the font, 5, so that a fitted text never runs into the other half of
    // the message centre whatever the scoreboard draws for it.
    if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return 4;
    return 5;
}

std::string FitToColumns(std::string_view text, int nColumns) {
    std::string out;
    int counter = 0;
    for (char ch : text) {
        const int k = MatrixCharWidth(static_cast<unsigned char>(ch));
        if (counter + k > nColumns) break;
        out += ch;
        counter += k + 1;
    }
    const int used = counter - 1;
    if (used < nColumns) out.append(static_cast<std::size_t>(nColumns - used), ' ');
    return out;
}
