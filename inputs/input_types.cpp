#include "inputs/input_types.h"

#include "inputs/console_text_reader.h"
#include "inputs/switch_frame.h"

namespace {
// The byte after 0x55 0xAA of a console frame: which text the frame carries.
bool IsConsoleFrameType(BYTE by) { return (by >= 0x0B && by <= 0x12) || by == 0x4A; }

CZelTenInputType ConsoleType(int nInputType) {
    return {nInputType, kConsoleFrameLength, &IsConsoleFrameType,
            &CZelTenPortInput::CheckConsoleFrame, &CZelTenPortInput::DecodeConsoleFrame};
}
}  // namespace

const CZelTenInputTypes& InputTypes() {
    static const CZelTenInputTypes types{
        {
            {kInputSwitch, static_cast<int>(kSwitchFrameLength), nullptr,
             &CZelTenPortInput::CheckSwitchFrame, &CZelTenPortInput::DecodeSwitchFrame},
            ConsoleType(kInputKestrix),
            ConsoleType(kInputHx700),
        },
        &CZelTenPortInput::LogInput,
        &CZelTenPortInput::EndLogInput,
    };
    return types;
}
