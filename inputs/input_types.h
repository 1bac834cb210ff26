#pragma once
// The input types of the court inputs (switch boxes and the two consoles) as the table that the
// generic reader of config/ runs them by. The program and the tests install it once at start:
// CZelTenPortInput::SetInputTypes(&InputTypes()).
#include "config/port_input.h"

const CZelTenInputTypes& InputTypes();
