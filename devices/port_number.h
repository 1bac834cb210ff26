#pragma once
// The port number of a port record: together with the kind it names one physical port, so two
// records that reach the same device get the same number (a /dev/serial/by-id link and the
// /dev/ttyUSB0 it leads to, "Host:4001" and "host:4001") and the configuration's conflict
// checks see them as one port.
#include <string>

// Serial kind: the device's own number (major and minor) when the path leads to a character
// device, otherwise a number made from the path text. Network kind: a number made from the
// address with the host in lower case. Always above 0; 0 for no port chosen.
int PortNumberFor(int nKind, const std::string& strName);
