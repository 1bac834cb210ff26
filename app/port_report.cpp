// Reports of ports that did not open.
#include "app/port_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "config/port_input.h"
#include "config/port_output.h"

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

std::string DiagnoseDevice(const CQxPortSettings& settings) {
    if (settings.nKind == kPortNone || settings.strName.empty()) return "no port is chosen for it";
    if (settings.nKind == kPortNetwork)
        return "no connection to the serial device server at " + settings.strName;
    if (settings.nKind != kPortSerial)
        return "its port kind " + std::to_string(settings.nKind) + " is unknown";
    const std::string& path = settings.strName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return "the device " + path + " does not exist";
        if (errno == EACCES) return "no permission to reach the device " + path;
        return "the device " + path + " cannot be looked at";
    }
    if (!S_ISCHR(st.st_mode)) return path + " is not a serial device";
    if (::access(path.c_str(), R_OK | W_OK) != 0)
        return "no permission to read and write " + path +
               " (is this user in the group that owns it, often dialout?)";
    return {};
}

namespace {
std::string Describe(const std::string& what, const std::string& type, const CQxCommPort& port,
                     const std::string& fallbackReason) {
    std::string line = port.GetDescription();
    if (line.empty()) line = "no port";
    std::string reason = DiagnoseDevice(port.GetSettings());
    if (reason.empty()) reason = fallbackReason;
    return what + " (" + type + ", " + line + ") did not open: " + reason + ".";
}
}  // namespace

std::string DescribeInputNotOpen(int nIndex, const CZelTenPortInput& input) {
    return Describe("Input " + std::to_string(nIndex + 1), InputTypeText(input.GetInputType()),
                    input, "the port could not be opened");
}

std::string DescribeOutputNotOpen(int nIndex, const CZelTenPortOutput& output) {
    const bool direct = output.GetOutputType() != kOutputRtd;
    return Describe(
        "Output " + std::to_string(nIndex + 1), OutputTypeText(output.GetOutputType()), output,
        direct ? "the driver connection could not be set up" : "the port could not be opened");
}
