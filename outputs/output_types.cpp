/*
 * Collects the entries of the four output types in one shared table.
 */
#include "outputs/output_types.h"

const OutputTypeTable& OutputTypes() {
    // Built once, on the first call, even with several threads calling.
    static const OutputTypeTable types{{
        RtdOutputType(),
        StandardMdpOutputType(),
        OutdoorMdpOutputType(kOutputMdpBrenmoor),
        OutdoorMdpOutputType(kOutputMdpZorrin),
    }};
    return types;
}
