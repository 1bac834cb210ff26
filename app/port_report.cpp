// Reports of ports that did not open.
#include "app/port_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "config/port_input.h"
#include "config/port_output.h"
#include "devices/traffic_monitor.h"

// The type number indexes the table directly, so the order of the texts is part of their meaning:
// 1 gives "Kestrix". A negative number or one past the end never reaches the table; 3 gives "type
// 3".
std::string InputTypeText(int nInputType) {
    static const std::array<const char*, 3> kTexts = {"Switch", "Kestrix", "HX 700"};
    if (nInputType >= 0 && nInputType < static_cast<int>(kTexts.size())) return kTexts[nInputType];
    return "type " + std::to_string(nInputType);
}

std::string OutputTypeText(int nOutputType) {
    static const std::array<const char*, 4> kTexts = {"RTD", "MDP", "MDP-Brenmoor (Outdoor)",
                                                      "MDP-Zorrin"};
    if (nOutputType >= 0 && nOutputType < static_cast<int>(kTexts.size()))
        return kTexts[nOutputType];
    return "type " + std::to_string(nOutputType);
}

// The checks run from settings to device node and the first problem found is returned. Only a
// serial port's name is used as a file path, so the other kinds must return before stat.
std::string DiagnoseDevice(const CQxPortSettings& settings) {
    if (settings.nKind == kPortNone || settings.strName.empty()) return "no port is chosen for it";
    if (settings.nKind == kPortNetwork)
        return "no connection to the serial device server at " + settings.strName;
    if (settings.nKind != kPortSerial)
        return "its port kind " + std::to_string(settings.nKind) + " is unknown";
    const std::string& path = settings.strName;
    struct stat st {};
    // stat follows symbolic links, so a link is judged by its target, and one whose target is gone
    // counts as a device that does not exist.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return "the device " + path + " does not exist";
        if (errno == EACCES) return "no permission to reach the device " + path;
        return "the device " + path + " cannot be looked at";
    }
    if (!S_ISCHR(st.st_mode)) return path + " is not a serial device";
    // access tests the real user and group IDs, not the effective ones, and opens nothing.
    if (::access(path.c_str(), R_OK | W_OK) != 0)
        return "no permission to read and write " + path +
               " (is this user in the group that owns it, often dialout?)";
    return {};
}

std::string LastOpenError(const CQxCommPort& port) {
    static const std::string kPrefix = "open failed: ";
    const std::shared_ptr<CQxTrafficMonitor> monitor = port.GetMonitor();
    if (!monitor) return {};
    const std::vector<CQxTrafficEntry> entries = monitor->Snapshot();
    // Walks from the newest entry back, and the first status entry met decides alone: an older
    // "open failed: " behind another status is not reported. Entries of other directions are
    // skipped.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->direction != CQxTrafficDirection::kStatus) continue;
        const std::string text(it->bytes.begin(), it->bytes.end());
        if (text.rfind(kPrefix, 0) != 0) return {};  // the line has done something since
        return text.substr(kPrefix.size());
    }
    return {};
}

namespace {
std::string Describe(const std::string& what, const std::string& type, const CQxCommPort& port,
                     const std::string& openError, const std::string& fallbackReason) {
    std::string line = port.GetDescription();
    if (line.empty()) line = "no port";
    // What the device node shows is the plainest reason; what the line said adds the detail.
    std::string reason = DiagnoseDevice(port.GetSettings());
    // With both reasons known the result reads "the device /dev/ttyUSB0 does not exist (No such
    // file or directory)"; fallbackReason is used only when both are empty.
    if (reason.empty())
        reason = openError.empty() ? fallbackReason : openError;
    else if (!openError.empty())
        reason += " (" + openError + ")";
    return what + " (" + type + ", " + line + ") did not open: " + reason + ".";
}
}  // namespace

std::string DescribeInputNotOpen(int nIndex, const CZelTenPortInput& input,
                                 const std::string& strOpenError) {
    return Describe("Input " + std::to_string(nIndex + 1), InputTypeText(input.GetInputType()),
                    input, strOpenError, "the port could not be opened");
}

std::string DescribeOutputNotOpen(int nIndex, const CZelTenPortOutput& output,
                                  const std::string& strOpenError) {
    // Every type but kOutputRtd, an unknown number included, gets the driver wording, and only as
    // the fallback reason.
    const bool direct = output.GetOutputType() != kOutputRtd;
    return Describe(
        "Output " + std::to_string(nIndex + 1), OutputTypeText(output.GetOutputType()), output,
        strOpenError,
        direct ? "the driver connection could not be set up" : "the port could not be opened");
}
