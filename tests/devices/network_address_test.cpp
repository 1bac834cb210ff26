/*
 * Runs a table of texts through ParseNetworkAddress and compares the result, the host and the port
 * with each row. Ports from 1 to 65535 pass, and an IPv6 host needs brackets, which are not kept
 * in the host.
 */
#include "devices/network_address.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkAddress, ParsesHostAndPort) {
    struct Case {
        const char* name;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"192.168.1.50:4001", true, "192.168.1.50", 4001},
        {"devserver.local:10001", true, "devserver.local", 10001},
        {"[fe80::1]:23", true, "fe80::1", 23},
        {"127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {":4001", false, "", 0},
        {"hostonly", false, "", 0},
        {"host:40a1", false, "", 0},
        {"host:-1", false, "", 0},
        {"fe80::1:23", false, "", 0},  // IPv6 without brackets is ambiguous
        {"[fe80::1]23", false, "", 0},
        {"[]:23", false, "", 0},
        {"my host:23", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        NetworkAddress a;
        EXPECT_EQ(ParseNetworkAddress(c.name, &a), c.ok) << c.name;
        // A refused text is judged by the return value alone, so the host and port of those rows
        // are fillers.
        if (c.ok) {
            EXPECT_EQ(a.strHost, c.host) << c.name;
            EXPECT_EQ(a.nPort, c.port) << c.name;
        }
    }
}

}  // namespace
