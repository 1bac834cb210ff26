// The stable name of a serial device that a port names by its plugging-order number, in a /dev
// tree of the test's own.
#include "devices/device_alias.h"

#include <gtest/gtest.h>

#include "support/fake_dev_tree.h"

TEST(DeviceAlias, ANumberedDeviceIsOfferedItsByIdNameAndAnyOtherNameIsLeftAlone) {
    FakeDevTree dev;
    const struct {
        const char* path;
        std::string stable;
    } cases[] = {
        {"/dev/ttyUSB0", FakeDevTree::kStable0},  // the first of its two links by name
        {"/dev/ttyUSB1", ""},                     // a by-path link only
        {"/dev/ttyS0", ""},                       // no link at all
        {"/dev/court-switch-box", ""},            // a name of the venue's own: a link already
        {FakeDevTree::kStable0, ""},              // the stable name itself
        {"/dev/ttyUSB7", ""},                     // not there
        {"ttyUSB0", ""},                          // not a path
        {"", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(FindStableDeviceAlias(k.path, dev.Root()), k.stable);
    }
    // A machine without the by-id folder (no USB serial adapter plugged in).
    std::filesystem::remove_all(dev.Root() / "dev" / "serial" / "by-id");
    EXPECT_EQ(FindStableDeviceAlias("/dev/ttyUSB0", dev.Root()), "");
}
