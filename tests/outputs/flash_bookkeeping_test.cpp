#include "outputs/flash_bookkeeping.h"

#include <gtest/gtest.h>

#include <mutex>

#include "recording_mdp.h"
#include "venue.h"

namespace {
// Outputs that draw (open on the recording library) and outputs that do not, in one list. No
// flash is signalled, so the outputs' own passes count nothing here; they read the positions,
// so a test changes them under the lock (Edit).
struct OutputsVenue : TestVenue {
    RecordingMdp lib;
    explicit OutputsVenue(int nDrawing, int nNotDrawing = 0) {
        cfg.SetDriverLibrary(&lib);
        Positions(3);
        for (int i = 0; i < nDrawing + nNotDrawing; ++i) {
            CZelTenPortOutput out;
            PortSettings s;
            s.nKind = kPortSerial;
            s.nPort = 20 + i;
            out.SetSettings(s);
            out.SetOutputType(kOutputMdpZorrin);
            cfg.SetOutput(-1, out);
            cfg.GetOutputPtr(i)->SetLiveConfiguration(&cfg);
        }
        for (int i = 0; i < nDrawing; ++i) EXPECT_TRUE(cfg.GetOutputPtr(i)->Open());
    }
    ~OutputsVenue() { ports.CloseAll(); }
    template <typename F>
    void Edit(F change) {
        std::lock_guard lock(cfg.GetLock());
        change();
    }
};
struct TwoOutputVenue : OutputsVenue {
    TwoOutputVenue() : OutputsVenue(2) {}
};
}  // namespace

TEST(FlashBookkeeping, AnItemEndsAfterThreePassesPerOutput) {
    TwoOutputVenue v;
    v.Edit([&] { v.At(1).SetFlashItem(2); });
    const std::vector<CFlashShown> shown = NonZeroFlashItems(v.cfg);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].nDsplyPosition, 1);
    for (int pass = 1; pass <= 5; ++pass) {
        CountFlashPasses(v.cfg, shown);
        EXPECT_EQ(v.At(1).GetFlashCount(), pass);
        EXPECT_EQ(v.At(1).GetFlashItem(), 2);
    }
    CountFlashPasses(v.cfg, shown);
    EXPECT_EQ(v.At(1).GetFlashItem(), 0);
    EXPECT_EQ(v.At(1).GetFlashCount(), 0);
}

// A port refused or not opened, or closed again, never counts: the item ends after three passes
// of the one output that draws, not three per entry of the list.
TEST(FlashBookkeeping, OnlyTheOutputsThatDrawSetTheEnd) {
    OutputsVenue v(1, 2);
    v.Edit([&] { v.At(0).SetFlashItem(1); });
    const std::vector<CFlashShown> shown = NonZeroFlashItems(v.cfg);
    CountFlashPasses(v.cfg, shown);
    CountFlashPasses(v.cfg, shown);
    EXPECT_EQ(v.At(0).GetFlashItem(), 1);
    CountFlashPasses(v.cfg, shown);
    EXPECT_EQ(v.At(0).GetFlashItem(), 0);
    EXPECT_EQ(DrawingOutputs(v.cfg), 1);
}

TEST(FlashBookkeeping, ANewItemSignalledDuringThePassIsNotCountedForTheOldOne) {
    TwoOutputVenue v;
    v.Edit([&] { v.At(0).SetFlashItem(1); });
    const std::vector<CFlashShown> shown = NonZeroFlashItems(v.cfg);
    v.Edit([&] { v.At(0).SetFlashItem(4); });  // the court selected another item after the snapshot
    CountFlashPasses(v.cfg, shown);
    EXPECT_EQ(v.At(0).GetFlashCount(), 0);
    EXPECT_EQ(v.At(0).GetFlashItem(), 4);
}

TEST(FlashBookkeeping, ACountPastTheLimitStillEndsTheItem) {
    // An output was removed during the flash: the limit fell from 9 to 6 under a count of 7.
    TwoOutputVenue v;
    v.Edit([&] {
        v.At(2).SetFlashItem(3);
        v.At(2).SetFlashCount(7);
    });
    CountFlashPasses(v.cfg, NonZeroFlashItems(v.cfg));
    EXPECT_EQ(v.At(2).GetFlashItem(), 0);
}

// Position 0 is disabled in the live configuration as well as in the picture; position 2 was
// taken over by a court since the picture's state was saved; position 1 is not in the picture's
// list; 7 and -1 are past the list.
TEST(FlashBookkeeping, ClearingEndsTheFlashOfTheGivenPositionsThatAreStillDisabledOnly) {
    TwoOutputVenue v;
    v.Edit([&] {
        for (int i = 0; i < 3; ++i) {
            v.At(i).SetEnabled(i == 2 ? 1 : 0);
            v.At(i).SetFlashItem(1);
            v.At(i).SetFlashCount(2);
        }
    });
    ClearFlashItemsOfDisabled(v.cfg, {0, 2, 7, -1});
    EXPECT_EQ(v.At(0).GetFlashItem(), 0);
    EXPECT_EQ(v.At(0).GetFlashCount(), 0);
    EXPECT_EQ(v.At(1).GetFlashItem(), 1);
    EXPECT_EQ(v.At(1).GetFlashCount(), 2);
    EXPECT_EQ(v.At(2).GetFlashItem(), 1);
    EXPECT_EQ(v.At(2).GetFlashCount(), 2);
    EXPECT_EQ(CZelTenConfiguration::DefaultDsplyPosition().GetFlashItem(), 0);
}
