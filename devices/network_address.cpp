/*
 * Splits a port name into host and port number, checks both, and fills the result only once
 * everything has passed, so a failed call leaves the caller's address untouched.
 */
#include "devices/network_address.h"

#include <cctype>

bool ParseNetworkAddress(const std::string& strName, NetworkAddress* pAddress) {
    std::string host;
    std::string port;
    if (!strName.empty() && strName.front() == '[') {
        const std::size_t close = strName.find(']');
        if (close == std::string::npos || close + 1 >= strName.size() || strName[close + 1] != ':')
            return false;
        // For [::1]:4001 close is 4, so the host is the 3 characters ::1 and the port starts at
        // index 6.
        host = strName.substr(1, close - 1);
        port = strName.substr(close + 2);
        if (host.find(':') == std::string::npos) return false;  // brackets only for IPv6
    } else {
        const std::size_t colon = strName.rfind(':');
        if (colon == std::string::npos) return false;
        host = strName.substr(0, colon);
        port = strName.substr(colon + 1);
        if (host.find(':') != std::string::npos) return false;  // bare IPv6 needs brackets
    }
    // Five digits give at most 99999, so the sum below cannot overflow; leading zeros count, so
    // 000080 is refused.
    if (host.empty() || port.empty() || port.size() > 5) return false;
    for (const char c : host) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '[' || c == ']') return false;
    }
    unsigned value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    pAddress->strHost = host;
    pAddress->nPort = static_cast<std::uint16_t>(value);
    return true;
}
