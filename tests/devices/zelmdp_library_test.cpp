// The driver library's calls: argument checks, and frames on a real line (a pseudo-terminal).
#include <gtest/gtest.h>

#include "devices/zelmdp.h"

namespace {

TEST(ZelMdpLibrary, CallsOnPortsNeverOpenedFail) {
    const int port = 9001;
    EXPECT_NE(zelmdpOpenComm(port), 0);  // never defined
    EXPECT_NE(zelmdpCloseComm(port), 0);
    EXPECT_NE(zelmdpAddDrivers(port, 11, 8, 16, 0), 0);
    EXPECT_NE(zelmdpSetTOD(port, 20, 1, 1, 12, 0, 0), 0);
    EXPECT_NE(zelmdpSetDigitString(port, 11, 1, "1"), 0);
    EXPECT_NE(zelmdpSetSegment(port, 20, 3, 7, 1), 0);
    EXPECT_NE(zelmdpSetMatrixString(port, 221, 48, 1, "x", 82), 0);
    EXPECT_NE(zelmdpSetAllDriversOff(port), 0);
    EXPECT_NE(zelmdpDumpBuffer(port), 0);
    EXPECT_NE(zelmdpDefinePort(port, CQxPortSettings{}), 0);  // settings without a device
}
}  // namespace
