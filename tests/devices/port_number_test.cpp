// Port numbers name the physical port: the same device by any of its names gets one number,
// different devices get different ones.
#include "devices/port_number.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "devices/port_settings.h"
#include "support/pty_pair.h"

// Two pseudo-terminals provide real, distinct device nodes without any hardware. The symbolic link
// gives the first one a second name, which has to be followed to the device before numbering.
TEST(PortNumber, SameDeviceByAnyNameOneNumber) {
    PtyPair a;
    PtyPair b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zelten-portnumber-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto link = dir / "usb-Court_Box-if00";
    std::filesystem::create_symlink(a.SlavePath(), link);

    const int na = PortNumberFor(kPortSerial, a.SlavePath());
    EXPECT_GT(na, 0);
    EXPECT_EQ(PortNumberFor(kPortSerial, link.string()), na);
    EXPECT_NE(PortNumberFor(kPortSerial, b.SlavePath()), na);
    std::filesystem::remove_all(dir);
}

// With no device to look up, the number can depend only on the name. Such numbers start at
// 0x40000000. Host names ignore upper and lower case, but the port still counts.
TEST(PortNumber, NamesWithoutADeviceGetStableNumbersApartFromDevices) {
    const int n = PortNumberFor(kPortSerial, "/dev/ttyUSB-not-plugged");
    EXPECT_EQ(n, PortNumberFor(kPortSerial, "/dev/ttyUSB-not-plugged"));
    EXPECT_GE(n, 0x40000000);
    EXPECT_NE(n, PortNumberFor(kPortSerial, "/dev/ttyUSB-not-plugged2"));
    EXPECT_EQ(PortNumberFor(kPortNetwork, "Host.Example:4001"),
              PortNumberFor(kPortNetwork, "host.example:4001"));
    EXPECT_NE(PortNumberFor(kPortNetwork, "host.example:4001"),
              PortNumberFor(kPortNetwork, "host.example:4002"));
    // Zero means no port, either because the name is empty or because the port type is none.
    EXPECT_EQ(PortNumberFor(kPortSerial, ""), 0);
    EXPECT_EQ(PortNumberFor(kPortNone, "/dev/ttyS0"), 0);
}
