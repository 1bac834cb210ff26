#pragma once
// The serial ports of this machine, for the port-configuration dialog: each with its device path
// (the name a port record stores) and what the system knows about it.
#include <string>
#include <vector>

struct SerialPortEntry {
    std::string strName;         // device path, e.g. /dev/ttyUSB0
    std::string strStableName;   // a /dev/serial/by-id link to it, empty when there is none
    std::string strDescription;  // e.g. "USB-Serial Controller"; may be empty
    std::string strManufacturer;
    std::string strSerialNumber;
    int nVendorId = -1;  // USB ids, -1 when unknown
    int nProductId = -1;

    // One line for a list: path, then whatever else is known.
    std::string Label() const;
};

// Sorted by device path.
std::vector<SerialPortEntry> ListSerialPorts();

// The first symbolic link in one of the folders that leads to the same device as `path` (a USB
// adapter's path changes with the order of plugging, its by-id link does not); empty when none.
std::string FindStableName(const std::string& path,
                           const std::vector<std::string>& folders = {"/dev/serial/by-id",
                                                                      "/dev/serial/by-path"});
