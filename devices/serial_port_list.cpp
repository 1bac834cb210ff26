/*
 * Turns what Qt reports about each serial port into a plain entry, adds a device link that
 * survives replugging where one exists, and returns the entries sorted by device path. Label makes
 * one line of text from such an entry, leaving out the parts that are empty. The ports are read
 * afresh on each call and nothing is kept in between.
 */
#include "devices/serial_port_list.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::string ToStd(const QString& s) { return s.toLocal8Bit().toStdString(); }

// A USB adapter's device path changes with the order of plugging; its by-id link does not.
std::string StableNameOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    // A path that cannot be resolved gives an empty name; the port is still listed.
    if (ec) return {};
    for (const char* dir : {"/dev/serial/by-id", "/dev/serial/by-path"}) {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            // A dangling link sets only ec2, so the search goes on with the next link.
            std::error_code ec2;
            if (fs::canonical(it->path(), ec2) == target && !ec2) return it->path().string();
        }
        ec.clear();
    }
    return {};
}

}  // namespace

std::string CQxSerialPortEntry::Label() const {
    std::string text = strName;
    if (!strDescription.empty()) text += " - " + strDescription;
    if (!strManufacturer.empty()) text += " (" + strManufacturer + ")";
    if (nVendorId >= 0 && nProductId >= 0) {
        // The masks keep each number to four hex digits, so 0x403 and 0x6001 give " 0403:6001",
        // which fits with its closing zero.
        char ids[16];
        std::snprintf(ids, sizeof ids, " %04x:%04x", nVendorId & 0xFFFF, nProductId & 0xFFFF);
        text += ids;
    }
    return text;
}

std::vector<CQxSerialPortEntry> ListSerialPorts() {
    std::vector<CQxSerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        CQxSerialPortEntry e;
        e.strName = ToStd(info.systemLocation());
        e.strDescription = ToStd(info.description());
        e.strManufacturer = ToStd(info.manufacturer());
        e.strSerialNumber = ToStd(info.serialNumber());
        if (info.hasVendorIdentifier()) e.nVendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) e.nProductId = info.productIdentifier();
        e.strStableName = StableNameOf(e.strName);
        ports.push_back(std::move(e));
    }
    // Plain text order: /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::sort(ports.begin(), ports.end(),
              [](const auto& a, const auto& b) { return a.strName < b.strName; });
    return ports;
}
