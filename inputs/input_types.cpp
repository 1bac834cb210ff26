#include "inputs/input_types.h"

const CZelTenInputTypes& InputTypes() {
    static const CZelTenInputTypes types{
        {
            SwitchInputType(),
            ConsoleInputType(kInputKestrix),
            ConsoleInputType(kInputHx700),
        },
        &LogInputChunk,
        &EndInputLog,
    };
    return types;
}
