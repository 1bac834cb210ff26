#pragma once
// `zeltennis-cfg apply FILE`: hands a JSON configuration to the running program over the bus
// (object /ZelTennis/Configuration of ZelTennis.Application), which commits it as General
// Options' OK does. The JSON is turned into the bytes of a configuration file here, so the
// program decodes it with its own file reader.
#include <string>

// Exit status: 0 applied, 1 refused or not delivered (the reason on standard error).
int ApplyCommand(const std::string& jsonFile, bool bSystemBus);
