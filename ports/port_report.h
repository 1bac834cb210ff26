#pragma once
// Plain-words reports of ports that did not open: which port it is, its type and line, and what
// is wrong with its device when that can be told without touching the line.
#include <filesystem>
#include <string>
#include <vector>

#include "config/port_type_names.h"  // InputTypeText, OutputTypeText
#include "devices/port_settings.h"

class CQxCommPort;
class CZelTenConfiguration;

class CZelTenPortInput;
class CZelTenPortOutput;

// Why a port with these settings may have failed: "the device /dev/ttyUSB0 does not exist", ...
// Looks at the device node only (it never opens it, so no line is toggled); empty when nothing
// wrong can be seen.
std::string DiagnoseDevice(const PortSettings& settings);

// What the port's line said when its last open failed (from its traffic record); empty when
// nothing was recorded.
std::string LastOpenError(const CQxCommPort& port);

// "Input 2 (Switch, /dev/ttyUSB1 9600 8N1) did not open: the device /dev/ttyUSB1 does not
// exist." nIndex counts from 0; the text counts from 1 as the lists do. The reason is what
// DiagnoseDevice sees, else strOpenError, else a general one.
std::string DescribeInputNotOpen(int nIndex, const CZelTenPortInput& input,
                                 const std::string& strOpenError = {});
std::string DescribeOutputNotOpen(int nIndex, const CZelTenPortOutput& output,
                                  const std::string& strOpenError = {});
// The same for a port whose line was not there at the start and is tried again: "... did not
// open: the device /dev/ttyUSB1 does not exist; it is tried again about once a second."
std::string DescribeInputWaiting(int nIndex, const CZelTenPortInput& input,
                                 const std::string& strOpenError);
std::string DescribeOutputWaiting(int nIndex, const CZelTenPortOutput& output,
                                  const std::string& strOpenError);

// "Input 2 (Switch, /dev/ttyUSB1 9600 8N1)": how the reports name a port.
std::string InputLabel(int nIndex, const CZelTenPortInput& input);
std::string OutputLabel(int nIndex, const CZelTenPortOutput& output);

// What identifies the physical port of these settings for finding two records on one port: the
// device's resolved path (links followed) or the server's host:port; empty for no port.
std::string PortIdentity(const PortSettings& settings);

// When an open failed because the device is held (locked or opened exclusively): "the device
// /dev/ttyUSB0 is in use by another program (process 1234, name)", naming the holder when this
// user may see it; empty when the failure says nothing of the kind.
std::string DescribeHeldDevice(const PortSettings& settings, const std::string& strOpenError);

// When a serial port names its device by the number the system gave it in plugging order and a
// stable /dev/serial/by-id name leads to that device (as seen below root, "/" on a running
// system): "Input 1 (Switch, /dev/ttyUSB0 9600 8N1) names /dev/ttyUSB0, the number the system
// gave the adapter when it appeared; another adapter may take it after a replug or a restart.
// Its stable name is /dev/serial/by-id/...: choose it in the port's dialog." Empty otherwise.
std::string DescribeNumberedDevice(const std::string& strLabel, const PortSettings& settings,
                                   const std::filesystem::path& root = "/");
// The same for every port of the configuration, outputs first as in the start report.
std::vector<std::string> DescribeNumberedDevices(const CZelTenConfiguration& config,
                                                 const std::filesystem::path& root = "/");
