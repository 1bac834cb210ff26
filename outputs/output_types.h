#pragma once
// The output types (RTD text through a controller, and the three layouts drawn on the drivers
// directly) as the table that the generic output threads of config/ run them by. The program and
// the tests install it once at start: CZelTenPortOutput::SetOutputTypes(&OutputTypes()).
#include "config/port_output.h"

const CZelTenOutputTypes& OutputTypes();
