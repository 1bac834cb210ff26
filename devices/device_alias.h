#pragma once
// Stable names of serial devices. The system numbers USB serial adapters in the order they
// appear (/dev/ttyUSB0, /dev/ttyACM1), so after a replug or a restart a port that names such a
// number may reach another adapter; udev also names each adapter by its maker, model and serial
// number under /dev/serial/by-id, a link that always leads to the same adapter. Looks at the
// device nodes only (nothing is opened). root is "/" on a running system; tests give a folder
// with a dev/ tree of their own.
#include <filesystem>
#include <string>

inline constexpr char kStableDeviceFolder[] = "/dev/serial/by-id";

// The /dev/serial/by-id name ("/dev/serial/by-id/usb-FTDI_FT232R_A9X1-if00-port0", as seen from
// root) of the device that path names, when path is the device node itself (not a link, so not
// already a stable name) and such a link leads to it; the first by name when several do. Empty
// otherwise.
std::string FindStableDeviceAlias(const std::string& path, const std::filesystem::path& root = "/");
