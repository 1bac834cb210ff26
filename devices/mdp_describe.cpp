/*
 * Writes frames and driver pictures as single lines of text. DescribeMdpFrame interprets param and
 * the data bytes by command, while DescribeDriver prints the state that has built up in a picture.
 * Both pass display text through QuotedText, so control bytes cannot break the line, and both
 * share Clock for times. Nothing here validates: values out of range are printed as they stand.
 */
#include "devices/mdp_describe.h"

#include <cstdio>

namespace {
// Pads to two digits, so minute 5 reads "05"; a raw byte such as 200 still fits the buffer and
// prints in full.
std::string Two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}
std::string Clock(int dial, int hour, int minute, int second, int run) {
    return std::to_string(hour) + ":" + Two(minute) + ":" + Two(second) +
           (dial == 1 ? " 12-hour" : " 24-hour") + (run ? " running" : " stopped");
}
// Stops at the first zero byte, which pads a matrix part that is not full.
std::string DataText(const CMdpFrame& frame) {
    std::string text;
    for (const auto c : frame.data) {
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}
}  // namespace

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto b : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(kHex[b >> 4]);
        // High half first: 0x4A becomes "4A", with a space between bytes but none at the ends.
        out.push_back(kHex[b & 15]);
    }
    return out;
}

std::string QuotedText(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, Latin-1 letters are negative and would fail the range tests below,
        // so the comparisons use the unsigned value.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            // Quotes and backslashes get a backslash in front, which keeps a literal \x0A in the
            // text distinct from an escaped line feed.
            out += ch;
        } else if ((c >= 32 && c < 127) || c >= 160) {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string DescribeMdpFrame(const CMdpFrame& f) {
    const std::string who = f.address == kMdpBroadcast ? std::string("all drivers")
                                                       : "driver " + std::to_string(f.address);
    const auto& d = f.data;
    switch (f.command) {
        case kMdpDeclare:
            return who + " declare size " + std::to_string(d[0]) + " option " +
                   std::to_string(f.param);
        case kMdpDigits:
            // Takes all the data bytes by length, so a zero byte among the digits shows as \x00
            // instead of ending the text.
            return who + " digits " +
                   QuotedText(std::string(reinterpret_cast<const char*>(d.data()), d.size())) +
                   (f.param ? " marks " + std::to_string(f.param) : std::string());
        case kMdpSegment:
            return who + " segment " + std::to_string(d[0]) + " of digit " +
                   std::to_string(f.param) + (d[1] ? " on" : " off");
        case kMdpMatrix:
            // Part indexes count from 0 and are printed from 1.
            return who + " matrix area ending at column " + std::to_string(f.param) + " part " +
                   std::to_string(f.PartIndex() + 1) + " of " + std::to_string(f.PartCount()) +
                   " " + QuotedText(DataText(f));
        case kMdpTime:
            return who + " clock " + Clock(f.param, d[0], d[1], d[2], d[3]);
        case kMdpAllOff:
            return who + " off";
        default:
            // Views the one command byte as a span, to print it in hex.
            return who + " unknown command " + HexBytes(std::span(&f.command, 1));
    }
}

std::string DescribeDriver(const CMdpDriverPicture& driver) {
    std::string out = "driver " + std::to_string(driver.address);
    if (driver.declared)
        out += (driver.IsMatrix() ? " matrix " : " digits ") + std::to_string(driver.size) +
               " option " + std::to_string(driver.option);
    else
        out += " (not declared)";
    if (driver.IsMatrix()) {
        for (const auto& [column, text] : driver.areas)
            out += " [" + std::to_string(column) + "] " + QuotedText(text);
    } else {
        out.append(" ").append(QuotedText(driver.digits));
    }
    // Each lit segment is listed as digit.segment: points[3] equal to 0x81 has bits 0 and 7 set
    // and adds " 3.0 3.7". With none lit, the word "segments" is left out too.
    std::string points;
    for (std::size_t i = 0; i < driver.points.size(); ++i)
        for (int s = 0; s < 8; ++s)
            if (driver.points[i] & (1u << s))
                points.append(" ").append(std::to_string(i)).append(".").append(std::to_string(s));
    if (!points.empty()) out += " segments" + points;
    if (driver.clockSet)
        out +=
            " clock " + Clock(driver.dial, driver.hour, driver.minute, driver.second, driver.run);
    return out;
}
