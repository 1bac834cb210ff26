// Reports of ports that did not open.
#include "ports/port_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "config/configuration.h"
#include "config/port_input.h"
#include "config/port_output.h"
#include "devices/device_alias.h"
#include "devices/traffic_monitor.h"

// Builds the operator's texts about ports from their settings, the device node, the traffic record
// and /proc, without opening a device. Describe joins the parts: a holder found by
// DescribeHeldDevice comes first, then what DiagnoseDevice sees, then the open error or a
// fallback. The NotOpen functions feed it a name and type, and the Waiting ones rework its
// finished sentence. Throughout, an empty string from a helper means it has nothing to say, and
// the callers test for that. Nothing is kept between calls.
std::string DiagnoseDevice(const PortSettings& settings) {
    if (settings.nKind == kPortNone || settings.strName.empty()) return "no port is chosen for it";
    if (settings.nKind == kPortNetwork)
        return "no connection to the serial device server at " + settings.strName;
    if (settings.nKind != kPortSerial)
        return "its port kind " + std::to_string(settings.nKind) + " is unknown";
    const std::string& path = settings.strName;
    struct stat st {};
    // stat follows links, so a by-id name is judged by the device it leads to, and a link whose
    // target is gone counts as not existing.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return "the device " + path + " does not exist";
        if (errno == EACCES) return "no permission to reach the device " + path;
        return "the device " + path + " cannot be looked at";
    }
    if (!S_ISCHR(st.st_mode)) return path + " is not a serial device";
    // This tests permissions only. A device that another program has locked still passes, which is
    // why Describe asks DescribeHeldDevice first.
    if (::access(path.c_str(), R_OK | W_OK) != 0)
        return "no permission to read and write " + path +
               " (is this user in the group that owns it, often dialout?)";
    return {};
}

std::string LastOpenError(const CQxCommPort& port) {
    static const std::string kPrefix = "open failed: ";
    const std::shared_ptr<TrafficMonitor> monitor = port.GetMonitor();
    if (!monitor) return {};
    const std::vector<TrafficEntry> entries = monitor->Snapshot();
    // Goes from the back of the record and skips data entries; the first status entry met decides
    // alone. "open failed: No such device" gives "No such device", while any other status text
    // gives an empty result.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->direction != TrafficDirection::kStatus) continue;
        const std::string text(it->bytes.begin(), it->bytes.end());
        if (text.rfind(kPrefix, 0) != 0) return {};  // the line has done something since
        return text.substr(kPrefix.size());
    }
    return {};
}

std::string PortIdentity(const PortSettings& settings) {
    if (settings.strName.empty()) return {};
    if (settings.nKind == kPortSerial) {
        std::error_code ec;
        // With an error code canonical does not throw. For a device that is gone the name is used
        // as written, so two links to one missing device then count as two ports.
        const std::filesystem::path resolved = std::filesystem::canonical(settings.strName, ec);
        return "serial " + (ec ? settings.strName : resolved.string());
    }
    if (settings.nKind == kPortNetwork) {
        std::string name = settings.strName;
        // Host names ignore case, so "Host:4001" and "host:4001" must give one identity. The cast
        // is needed because tolower is undefined for negative char values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "network " + name;
    }
    return {};
}

namespace {
// Goes by the wording of the error alone: if the text of a failed lock changes where it is made,
// these phrases must change with it, or the holder is no longer named.
bool SaysHeld(const std::string& error) {
    return error.find("locking the device") != std::string::npos ||
           error.find("Device or resource busy") != std::string::npos;
}

// The other processes of this user that have the character device open: "1234, socat".
std::string DeviceHolders(const std::string& path) {
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return {};
    const pid_t self = ::getpid();
    std::string holders;
    std::error_code ec;
    // Stepped with error codes: a process that ends while its folder is read must not end this
    // one.
    const std::filesystem::directory_iterator end;
    for (std::filesystem::directory_iterator proc("/proc", ec); !ec && proc != end;
         proc.increment(ec)) {
        const std::string pidText = proc->path().filename().string();
        // At most nine digits keeps stol below in range even where long has 32 bits: 999999999 is
        // less than 2147483647.
        if (pidText.empty() || pidText.size() > 9 ||
            !std::all_of(pidText.begin(), pidText.end(), ::isdigit))
            continue;
        if (std::stol(pidText) == self) continue;
        std::error_code fdError;
        // The descriptors of another user's process usually cannot be listed; fdError then ends
        // this loop at once and the process is passed over.
        for (std::filesystem::directory_iterator fd(proc->path() / "fd", fdError);
             !fdError && fd != end; fd.increment(fdError)) {
            struct stat st {};
            // Compares device numbers, not paths, so a holder that opened the device through
            // another link is found too.
            if (::stat(fd->path().c_str(), &st) != 0 || !S_ISCHR(st.st_mode) ||
                st.st_rdev != device.st_rdev)
                continue;
            std::string name;
            // Reading stops at white space, so a name of two words is cut to its first; it stays
            // empty when the process has ended.
            std::ifstream(proc->path() / "comm") >> name;
            if (!holders.empty()) holders += "; ";
            holders += "process " + pidText + (name.empty() ? "" : ", " + name);
            // One match is enough; going on would list a process once for each descriptor it has
            // on the device.
            break;
        }
    }
    return holders;
}
}  // namespace

std::string DescribeHeldDevice(const PortSettings& settings, const std::string& strOpenError) {
    if (settings.nKind != kPortSerial || !SaysHeld(strOpenError)) return {};
    const std::string holders = DeviceHolders(settings.strName);
    // Without a visible holder the brackets are dropped, but the device is still reported as in
    // use.
    return "the device " + settings.strName + " is in use by another program" +
           (holders.empty() ? "" : " (" + holders + ")");
}

namespace {
std::string Describe(const std::string& what, const std::string& type, const CQxCommPort& port,
                     const std::string& openError, const std::string& fallbackReason) {
    std::string line = port.GetDescription();
    if (line.empty()) line = "no port";
    // A device held by another program says so; otherwise what the device node shows is the
    // plainest reason, and what the line said adds the detail.
    std::string reason = DescribeHeldDevice(port.GetSettings(), openError);
    if (reason.empty()) reason = DiagnoseDevice(port.GetSettings());
    // With nothing seen at the device, the open error "x" is the whole reason; with a diagnosis
    // "a" the two give "a (x)". An error that says held is not added, since the holder text
    // already tells it.
    if (reason.empty())
        reason = openError.empty() ? fallbackReason : openError;
    else if (!openError.empty() && !SaysHeld(openError))
        reason += " (" + openError + ")";
    return what + " (" + type + ", " + line + ") did not open: " + reason + ".";
}

std::string Label(const std::string& what, const std::string& type, const CQxCommPort& port) {
    std::string line = port.GetDescription();
    if (line.empty()) line = "no port";
    return what + " (" + type + ", " + line + ")";
}

// Needs a text that ends in a full stop, as Describe's does; pop_back on an empty string is
// undefined.
std::string Waiting(std::string text) {
    text.pop_back();  // the full stop
    return text + "; it is tried again about once a second.";
}
}  // namespace

std::string InputLabel(int nIndex, const CZelTenPortInput& input) {
    return Label("Input " + std::to_string(nIndex + 1), InputTypeText(input.GetInputType()), input);
}

std::string OutputLabel(int nIndex, const CZelTenPortOutput& output) {
    return Label("Output " + std::to_string(nIndex + 1), OutputTypeText(output.GetOutputType()),
                 output);
}

std::string DescribeInputWaiting(int nIndex, const CZelTenPortInput& input,
                                 const std::string& strOpenError) {
    return Waiting(DescribeInputNotOpen(nIndex, input, strOpenError));
}

std::string DescribeOutputWaiting(int nIndex, const CZelTenPortOutput& output,
                                  const std::string& strOpenError) {
    return Waiting(DescribeOutputNotOpen(nIndex, output, strOpenError));
}

std::string DescribeInputNotOpen(int nIndex, const CZelTenPortInput& input,
                                 const std::string& strOpenError) {
    return Describe("Input " + std::to_string(nIndex + 1), InputTypeText(input.GetInputType()),
                    input, strOpenError, "the port could not be opened");
}

std::string DescribeOutputNotOpen(int nIndex, const CZelTenPortOutput& output,
                                  const std::string& strOpenError) {
    // Every type but kOutputRtd counts as direct; this changes only the fallback reason.
    const bool direct = output.GetOutputType() != kOutputRtd;
    return Describe(
        "Output " + std::to_string(nIndex + 1), OutputTypeText(output.GetOutputType()), output,
        strOpenError,
        direct ? "the driver connection could not be set up" : "the port could not be opened");
}

std::string DescribeNumberedDevice(const std::string& strLabel, const PortSettings& settings,
                                   const std::filesystem::path& root) {
    if (settings.nKind != kPortSerial) return {};
    const std::string stable = FindStableDeviceAlias(settings.strName, root);
    if (stable.empty()) return {};
    return strLabel + " names " + settings.strName +
           ", the number the system gave the adapter when it appeared; another adapter may take "
           "it after a replug or a restart. Its stable name is " +
           stable + ": choose it in the port's dialog.";
}

std::vector<std::string> DescribeNumberedDevices(const CZelTenConfiguration& config,
                                                 const std::filesystem::path& root) {
    std::vector<std::string> notes;
    auto add = [&](std::string note) {
        // Ports without a note add nothing, so a position in the result is not a port index; each
        // text names its own port.
        if (!note.empty()) notes.push_back(std::move(note));
    };
    for (int i = 0; i < config.GetNumOutputs(); ++i) {
        const CZelTenPortOutput output = config.GetOutput(i);
        add(DescribeNumberedDevice(OutputLabel(i, output), output.GetSettings(), root));
    }
    for (int i = 0; i < config.GetNumInputs(); ++i) {
        const CZelTenPortInput input = config.GetInput(i);
        add(DescribeNumberedDevice(InputLabel(i, input), input.GetSettings(), root));
    }
    return notes;
}
