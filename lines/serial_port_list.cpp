/*
 * Lists the machine's serial ports through Qt and looks for a lasting link name for each.
 * ListSerialPorts copies what Qt reports into entries, has FindStableName match each device path
 * against folders of links, and sorts the result; Label formats one entry for display. File system
 * errors end in an empty link name, not in an exception.
 */
#include "lines/serial_port_list.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::string ToStd(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace

std::string FindStableName(const std::string& path, const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    if (ec) return {};
    for (const std::string& folder : folders) {
        std::vector<fs::path> links;
        // A missing or unreadable folder sets ec, which ends this loop; the next folder is still
        // tried. Earlier folders win, since a match returns before later ones are read.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            // A separate error code lets a dangling link be skipped without stopping the scan,
            // whose condition tests ec.
            if (it->is_symlink(ec2) && fs::canonical(it->path(), ec2) == target && !ec2)
                links.push_back(it->path());
        }
        ec.clear();
        // Directory order is arbitrary: the same answer every time.
        if (!links.empty()) return std::min_element(links.begin(), links.end())->string();
    }
    return {};
}

std::string SerialPortEntry::Label() const {
    std::string text = strName;
    if (!strDescription.empty()) text += " - " + strDescription;
    if (!strManufacturer.empty()) text += " (" + strManufacturer + ")";
    if (nVendorId >= 0 && nProductId >= 0) {
        char ids[16];
        // The masks keep each id to four hex digits, so the text always fits: 0x12 and 0xAB give "
        // 0012:00ab".
        std::snprintf(ids, sizeof ids, " %04x:%04x", nVendorId & 0xFFFF, nProductId & 0xFFFF);
        text += ids;
    }
    return text;
}

std::vector<SerialPortEntry> ListSerialPorts() {
    std::vector<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry e;
        e.strName = ToStd(info.systemLocation());
        e.strDescription = ToStd(info.description());
        e.strManufacturer = ToStd(info.manufacturer());
        e.strSerialNumber = ToStd(info.serialNumber());
        if (info.hasVendorIdentifier()) e.nVendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) e.nProductId = info.productIdentifier();
        e.strStableName = FindStableName(e.strName);
        ports.push_back(std::move(e));
    }
    // Plain text order, so /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::sort(ports.begin(), ports.end(),
              [](const auto& a, const auto& b) { return a.strName < b.strName; });
    return ports;
}
