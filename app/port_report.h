#pragma once
// Plain-words reports of ports that did not open: which port it is, its type and line, and what
// is wrong with its device when that can be told without touching the line.
#include <string>

#include "devices/port_settings.h"

class CQxCommPort;

class CZelTenPortInput;
class CZelTenPortOutput;

// The short type texts of the port lists ("Switch", "MDP-Zorrin", ...); "type N" when unknown.
std::string InputTypeText(int nInputType);
std::string OutputTypeText(int nOutputType);

// Why a port with these settings may have failed: "the device /dev/ttyUSB0 does not exist", ...
// Looks at the device node only (it never opens it, so no line is toggled); empty when nothing
// wrong can be seen.
std::string DiagnoseDevice(const CQxPortSettings& settings);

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
