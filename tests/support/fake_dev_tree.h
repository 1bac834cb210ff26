#pragma once
// A /dev tree of a test's own, as udev lays it out for two USB serial adapters: the device
// nodes (plain files here), the /dev/serial/by-id links to them (relative, as udev makes them)
// and a by-path link. Removed with everything in it at the end.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

class FakeDevTree {
  public:
    // ttyUSB0: two by-id links (the first by name counts); ttyUSB1: a by-path link only;
    // court: a link of the venue's own to ttyUSB0; a by-id link that leads out of the tree.
    static constexpr char kStable0[] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X1-if00-port0";

    FakeDevTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zelten-dev-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        const std::filesystem::path dev = m_root / "dev";
        std::filesystem::create_directories(dev / "serial" / "by-id");
        std::filesystem::create_directories(dev / "serial" / "by-path");
        for (const char* node : {"ttyUSB0", "ttyUSB1", "ttyS0"})
            std::ofstream(dev / node).put('\n');
        const std::filesystem::path byId = dev / "serial" / "by-id";
        std::filesystem::create_symlink("../../ttyUSB0",
                                        byId / "usb-FTDI_FT232R_USB_UART_A9X1-if00-port0");
        std::filesystem::create_symlink("../../ttyUSB0",
                                        byId / "usb-FTDI_FT232R_USB_UART_Z0-if00-port0");
        std::filesystem::create_symlink("/dev/zelten-no-such-node", byId / "usb-Gone-if00-port0");
        std::filesystem::create_symlink(
            "../../ttyUSB1", dev / "serial" / "by-path" / "pci-0000:00:14.0-usb-0:2:1.0-port0");
        std::filesystem::create_symlink("ttyUSB0", dev / "court-switch-box");
    }
    ~FakeDevTree() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    FakeDevTree(const FakeDevTree&) = delete;
    FakeDevTree& operator=(const FakeDevTree&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

  private:
    std::filesystem::path m_root;
};
