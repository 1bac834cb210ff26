#include "outputs/output_types.h"

const CZelTenOutputTypes& OutputTypes() {
    static const CZelTenOutputTypes types{{
        RtdOutputType(),
        StandardMdpOutputType(),
        OutdoorMdpOutputType(kOutputMdpBrenmoor),
        OutdoorMdpOutputType(kOutputMdpZorrin),
    }};
    return types;
}
