#pragma once
// The behaviour table of the output types (RTD text through a controller, and the three layouts
// drawn on the drivers directly): one entry per entry of kOutputTypeNames
// (config/port_type_names.h), by which the generic output threads of config/ run an output. The
// program and the tests install it once at start:
// CZelTenPortOutput::SetOutputTypes(&OutputTypes()).
#include "config/port_output.h"

const OutputTypeTable& OutputTypes();

// Each type's entry, made in the type's own file from free functions over the snapshot to draw
// and the context the output hands them.
OutputType RtdOutputType();                        // rtd_output.cpp
OutputType StandardMdpOutputType();                // mdp_standard_output.cpp
OutputType OutdoorMdpOutputType(int nOutputType);  // mdp_outdoor_output.cpp
