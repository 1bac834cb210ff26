// What drivers show after a sequence of frames: the picture the library keeps as its driver
// buffer and the scoreboard monitor prints.
#include <gtest/gtest.h>

#include "devices/mdp_commands.h"
#include "devices/mdp_describe.h"
#include "devices/mdp_driver_picture.h"

namespace {

void ApplyAll(CMdpLinePicture& line, const std::vector<CMdpFrame>& frames) {
    for (const auto& f : frames) ASSERT_TRUE(line.Apply(f)) << DescribeMdpFrame(f);
}

TEST(MdpDriverPicture, DigitsSegmentsClockAndOff) {
    CMdpLinePicture line;
    ApplyAll(line, {*MakeDeclareFrame(20, 16, 1), *MakeTimeFrame(20, 1, 1, 12, 5, 0)});
    ApplyAll(line, *MakeDigitFrames(20, "1205 3 4"));
    ApplyAll(line, {*MakeSegmentFrame(20, 3, 7, 1), *MakeSegmentFrame(20, 4, 7, 1),
                    *MakeSegmentFrame(20, 4, 0, 1), *MakeSegmentFrame(20, 4, 0, 0)});
    const CMdpDriverPicture* d = line.Find(20);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->digits, "1205 3 4        ");
    EXPECT_EQ(d->points[3], 0x80);
    EXPECT_EQ(d->points[4], 0x80);
    EXPECT_EQ(DescribeDriver(*d),
              "driver 20 digits 16 option 1 \"1205 3 4        \" segments 3.7 4.7"
              " clock 12:05:00 12-hour running");
    ASSERT_TRUE(line.Apply(MakeAllOffFrame()));
    EXPECT_TRUE(line.Find(20)->IsBlank());
    EXPECT_TRUE(line.Find(20)->declared);  // switched off, not forgotten
}

TEST(MdpDriverPicture, MatrixAreasAssembleFromParts) {
    CMdpLinePicture line;
    ApplyAll(line, {*MakeDeclareFrame(221, 96, 1)});
    const auto home = *MakeMatrixFrames(221, 48, "Alexandra Smith-Jones");
    ASSERT_EQ(home.size(), 2u);
    // Parts may come in any order; the area changes once the text is whole.
    ASSERT_TRUE(line.Apply(home[1]));
    EXPECT_TRUE(line.Find(221)->areas.empty());
    ASSERT_TRUE(line.Apply(home[0]));
    ApplyAll(line, *MakeMatrixFrames(221, 96, "Bob"));
    EXPECT_EQ(DescribeDriver(*line.Find(221)),
              "driver 221 matrix 96 option 1 [48] \"Alexandra Smith-Jones\" [96] \"Bob\"");

    // A slow line sends only the newest frame of each part: a late first part still lands.
    const auto newer = *MakeMatrixFrames(221, 48, "Maximilian Oberhauser");
    ASSERT_TRUE(line.Apply(newer[1]));
    EXPECT_EQ(line.Find(221)->areas.at(48), "Alexandra Smith-auser");
    ASSERT_TRUE(line.Apply(newer[0]));
    EXPECT_EQ(line.Find(221)->areas.at(48), "Maximilian Oberhauser");

    // A text with fewer parts starts afresh.
    ApplyAll(line, *MakeMatrixFrames(221, 48, "Li"));
    EXPECT_EQ(line.Find(221)->areas.at(48), "Li");
    ApplyAll(line, *MakeMatrixFrames(221, 48, ""));
    EXPECT_EQ(line.Find(221)->areas.at(48), "");
}

TEST(MdpDriverPicture, RefusesFramesNoDriverTakes) {
    CMdpLinePicture line;
    CMdpFrame unknown{11, 'Z', 0, 0, {}};
    EXPECT_FALSE(line.Apply(unknown));
    CMdpFrame offToOne = MakeAllOffFrame();
    offToOne.address = 11;
    EXPECT_FALSE(line.Apply(offToOne));
    CMdpFrame digitsToAll = *MakeDigitFrame(11, "1");
    digitsToAll.address = 0;
    EXPECT_FALSE(line.Apply(digitsToAll));
    CMdpFrame badPart = (*MakeMatrixFrames(221, 48, "x"))[0];
    badPart.part = 0x02;  // index 2 of 1 part
    EXPECT_FALSE(line.Apply(badPart));
    CMdpFrame badTime = *MakeTimeFrame(20, 1, 1, 12, 0, 0);
    badTime.data[0] = 13;
    EXPECT_FALSE(line.Apply(badTime));
    EXPECT_TRUE(line.Drivers().empty());
}
}  // namespace
