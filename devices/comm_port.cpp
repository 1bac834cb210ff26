// The settings half of CQxCommPort: storing and the description.
#include "devices/comm_port.h"

#include "platform/archive.h"

void CQxCommPort::Serialize(CArchive& ar) { m_settings.Serialize(ar); }

std::string CQxCommPort::GetDescription() const {
    const PortSettings& s = m_settings;
    // A kind without a device or address is no port chosen yet.
    if (s.strName.empty()) return {};
    if (s.nKind == kPortNetwork) return "TCP " + s.strName;
    if (s.nKind != kPortSerial) return {};
    static const char kParity[] = {'N', 'E', 'O', 'M', 'S'};
    const char parity = (s.nParity >= 0 && s.nParity < 5) ? kParity[s.nParity] : '?';
    std::string text = s.strName + " " + std::to_string(s.nBaudRate) + " " +
                       std::to_string(s.nDataBits) + parity + std::to_string(s.nStopBits);
    if (s.nFlowControl == kFlowHardware) text += " RTS/CTS";
    if (s.nFlowControl == kFlowSoftware) text += " XON/XOFF";
    return text;
}
