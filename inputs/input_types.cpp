/*
 * Joins the input types and the log's hooks in one table.
 */
#include "inputs/input_types.h"

const InputTypeTable& InputTypes() {
    // Static, so the address callers install stays valid after return.
    static const InputTypeTable types{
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
