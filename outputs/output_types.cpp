#include "outputs/output_types.h"

const CZelTenOutputTypes& OutputTypes() {
    using O = CZelTenPortOutput;
    // Fields: type, driver connection, declare, pass, flash drawn ahead of its save's end, redraw
    // each second on a serial line and over a network line, 5 s refresh over a network line. RTD
    // over a network line is redrawn every 5 s only; the outdoor layouts only at open, after a
    // restore and by flash loops.
    static const CZelTenOutputTypes types{{
        {kOutputRtd, false, nullptr, &O::RtdPass, &O::RtdFlashAhead, true, false, true},
        {kOutputMdpStandard, true, &O::DeclareStandardDrivers, &O::StandardMdpPass, nullptr, true,
         true, true},
        {kOutputMdpBrenmoor, true, &O::DeclareOutdoorDrivers, &O::OutdoorMdpPass, nullptr, false,
         false, false},
        {kOutputMdpZorrin, true, &O::DeclareOutdoorDrivers, &O::OutdoorMdpPass, nullptr, false,
         false, false},
    }};
    return types;
}
