#pragma once
// The name of a port of the network kind: "host:port" (a host name or IPv4 address) or
// "[IPv6 address]:port". Port 1 to 65535; no spaces.
#include <cstdint>
#include <string>

struct NetworkAddress {
    std::string strHost;
    std::uint16_t nPort = 0;
};

// False for anything else: no colon, an empty host, a port out of range or not all digits.
bool ParseNetworkAddress(const std::string& strName, NetworkAddress* pAddress);
