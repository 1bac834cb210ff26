#pragma once
// The behaviour table of the input types (switch boxes and the two consoles): one entry per entry
// of kInputTypeNames (config/port_type_names.h), by which the generic receiver of config/ runs
// an input. The program and the tests install it once at start:
// CZelTenPortInput::SetInputTypes(&InputTypes()).
#include "config/port_input.h"

const InputTypeTable& InputTypes();

// Each type's entry, made in the type's own file from free functions over the frame's bytes and
// the context the input hands them.
InputType SwitchInputType();                 // switch_decoder.cpp
InputType ConsoleInputType(int nInputType);  // console_decoder.cpp

// The input log's side of the table (input_log.cpp).
void LogInputChunk(InputLogPlace& place, std::span<const BYTE> chunk);
void EndInputLog(InputLogPlace& place);
