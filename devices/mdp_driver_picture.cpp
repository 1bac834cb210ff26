/*
 * Keeps a picture of what each driver on a line shows, updated by feeding frames to Apply in the
 * order they are sent. Apply checks a frame first and returns false without touching the picture
 * if it does not fit its command. Matrix texts arrive in parts and wait in m_pending, keyed by
 * address and end column, until the text is whole. Driver adds an entry on first use, whereas Find
 * only looks.
 */
#include "devices/mdp_driver_picture.h"

#include "devices/mdp_commands.h"

// Spaces count as blank, in digits and areas alike. The marks and the clock are not considered.
bool CMdpDriverPicture::IsBlank() const {
    if (digits.find_first_not_of(' ') != std::string::npos) return false;
    for (const auto p : points)
        if (p != 0) return false;
    for (const auto& [column, text] : areas)
        if (text.find_first_not_of(' ') != std::string::npos) return false;
    return true;
}

CMdpDriverPicture& CMdpLinePicture::Driver(int address) {
    // A driver can receive content before any declare frame; its entry then exists with declared
    // still unset.
    auto [it, added] = m_drivers.try_emplace(address);
    if (added) it->second.address = address;
    return it->second;
}

const CMdpDriverPicture* CMdpLinePicture::Find(int address) const {
    const auto it = m_drivers.find(address);
    return it == m_drivers.end() ? nullptr : &it->second;
}

bool CMdpLinePicture::Apply(const CMdpFrame& frame) {
    const auto& d = frame.data;
    const bool single = frame.part == 0;
    if (frame.command == kMdpAllOff) {
        if (frame.address != kMdpBroadcast || !single) return false;
        // Only what is displayed is wiped: declaration, size, option and clock stay, and the areas
        // remain as empty texts.
        for (auto& [address, driver] : m_drivers) {
            driver.digits.assign(kMdpDataLength, ' ');
            driver.marks = 0;
            driver.points.fill(0);
            for (auto& [column, text] : driver.areas) text.clear();
        }
        // Otherwise a late part could complete a text from before the switch-off and bring it
        // back.
        m_pending.clear();
        return true;
    }
    if (!IsMdpAddress(frame.address)) return false;
    switch (frame.command) {
        case kMdpDeclare: {
            if (!single || frame.param > 1 || !(IsMdpDigitSize(d[0]) || IsMdpMatrixSize(d[0])))
                return false;
            CMdpDriverPicture fresh;
            fresh.address = frame.address;
            fresh.declared = true;
            fresh.size = d[0];
            fresh.option = frame.param;
            // Declaring replaces the whole picture, so digits, segments, areas and clock start
            // afresh, and half-received texts for this address go with them.
            m_drivers[frame.address] = fresh;
            std::erase_if(m_pending, [&](const auto& p) { return p.first.first == frame.address; });
            return true;
        }
        case kMdpDigits: {
            if (!single) return false;
            CMdpDriverPicture& driver = Driver(frame.address);
            driver.digits.assign(d.begin(), d.end());
            driver.marks = frame.param;
            return true;
        }
        case kMdpSegment: {
            if (!single || frame.param >= kMdpDataLength || d[0] > 7 || d[1] > 1) return false;
            auto& bits = Driver(frame.address).points[frame.param];
            // Segment 3 gives bit 0x08; the other segments of the digit keep their state.
            const auto bit = static_cast<std::uint8_t>(1u << d[0]);
            bits = d[1] ? (bits | bit) : (bits & ~bit);
            return true;
        }
        case kMdpMatrix: {
            // An index at or beyond the count would be stored as an extra part and make the text
            // look complete while a real one was still lacking.
            if (frame.param == 0 || frame.PartIndex() >= frame.PartCount()) return false;
            std::string piece;
            for (const auto c : d) {
                // Zero padding ends this part only; the other parts still follow it in the joined
                // text.
                if (c == 0) break;
                piece.push_back(static_cast<char>(c));
            }
            PendingText& pending = m_pending[{frame.address, frame.param}];
            // A part of a text with another number of parts starts that text afresh. Parts are
            // kept once the text is whole, so that a part that comes late (a slow line sends the
            // newest frame of each part) still updates the area.
            if (pending.count != frame.PartCount()) pending = PendingText{frame.PartCount(), {}};
            pending.parts[frame.PartIndex()] = piece;
            // Counts distinct indexes, since a repeated part replaces its earlier piece. With
            // three parts, 0 and 2 leave the area as it was, and part 1 then writes it. A later
            // repeat keeps the size at 3, so the area is rebuilt at once.
            if (static_cast<int>(pending.parts.size()) == pending.count) {
                std::string text;
                for (const auto& [index, part] : pending.parts) text += part;
                Driver(frame.address).areas[frame.param] = text;
            }
            return true;
        }
        case kMdpTime: {
            // Dial 1 has no hour 0: midnight is 12 there, but 0 on the other dial.
            const bool hourOk = frame.param == 1 ? (d[0] >= 1 && d[0] <= 12) : d[0] <= 23;
            if (!single || frame.param > 1 || !hourOk || d[1] > 59 || d[2] > 59 || d[3] > 1)
                return false;
            CMdpDriverPicture& driver = Driver(frame.address);
            driver.clockSet = true;
            driver.dial = frame.param;
            driver.hour = d[0];
            driver.minute = d[1];
            driver.second = d[2];
            driver.run = d[3];
            return true;
        }
        default:
            return false;
    }
}
