#include "engine/engine_parts.h"

#include "devices/port_link.h"
#include "inputs/input_types.h"
#include "outputs/output_types.h"

void InstallEngineParts() {
    CQxPortLink::InstallAsLineOpener();
    CZelTenPortInput::SetInputTypes(&InputTypes());
    CZelTenPortOutput::SetOutputTypes(&OutputTypes());
}
