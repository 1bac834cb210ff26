/*
 * Checks the text shown for a serial port, the order of the port list and the search for a link
 * that leads to a device. The list test runs on whatever ports the machine has; the link test
 * builds its own folders, with a pseudo-terminal as the device.
 */
#include "lines/serial_port_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/pty_pair.h"

namespace {

namespace fs = std::filesystem;

TEST(SerialPortList, LabelSaysWhatIsKnown) {
    SerialPortEntry e;
    e.strName = "/dev/ttyUSB0";
    EXPECT_EQ(e.Label(), "/dev/ttyUSB0");
    e.strDescription = "USB-Serial Controller";
    e.strManufacturer = "Acme";
    e.nVendorId = 0x067B;
    e.nProductId = 0x2303;
    // The ids print as four lower-case hex digits with leading zeros kept: 0x067B gives 067b.
    EXPECT_EQ(e.Label(), "/dev/ttyUSB0 - USB-Serial Controller (Acme) 067b:2303");
}

TEST(SerialPortList, ListIsSortedByPath) {
    const auto ports = ListSerialPorts();
    // Starting at 1 lets an empty or one-port list pass; the strict comparison also rejects
    // duplicate paths.
    for (std::size_t i = 1; i < ports.size(); ++i)
        EXPECT_LT(ports[i - 1].strName, ports[i].strName);
    for (const auto& p : ports) EXPECT_FALSE(p.strName.empty());
}

TEST(SerialPortList, FindsTheStableLinkOfADevice) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const fs::path dir = fs::temp_directory_path() / ("zelten-byid-" + std::to_string(::getpid()));
    fs::create_directories(dir / "by-id");
    fs::create_directories(dir / "by-path");
    fs::create_symlink(pty.SlavePath(), dir / "by-path" / "pci-0000-usb-0:1:1.0-port0");
    fs::create_symlink(pty.SlavePath(), dir / "by-id" / "usb-Acme_Serial_B-port0");
    fs::create_symlink(pty.SlavePath(), dir / "by-id" / "usb-Acme_Serial_A-port0");
    // A link to another device, which the search must pass over.
    fs::create_symlink("/dev/null", dir / "by-id" / "usb-Other-port0");
    const std::vector<std::string> folders = {(dir / "by-id").string(), (dir / "by-path").string()};
    // Three links lead to the device: the earlier folder wins, then A before B, although B was
    // created first.
    EXPECT_EQ(FindStableName(pty.SlavePath(), folders),
              (dir / "by-id" / "usb-Acme_Serial_A-port0").string());
    EXPECT_EQ(FindStableName(pty.SlavePath(), {(dir / "by-path").string()}),
              (dir / "by-path" / "pci-0000-usb-0:1:1.0-port0").string());
    EXPECT_EQ(FindStableName("/dev/zero", folders), "");
    EXPECT_EQ(FindStableName("/dev/zelten-missing", folders), "");
    EXPECT_EQ(FindStableName(pty.SlavePath(), {(dir / "absent").string()}), "");
    fs::remove_all(dir);
}

}  // namespace
