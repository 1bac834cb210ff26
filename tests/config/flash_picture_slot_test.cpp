// The hand-off of a flash picture drawn while its save runs: written by whichever comes second,
// the picture or the save's durability, exactly once, never before the save is durable and never
// after a picture of a newer state.
#include "config/flash_picture_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The line: the generations of the pictures it took, in order.
struct Line {
    std::vector<std::uint64_t> taken;
    bool bRefuses = false;
    CFlashPictureSlot::Write Picture(std::uint64_t nGen) {
        return [this, nGen] {
            if (bRefuses) return false;
            taken.push_back(nGen);
            return true;
        };
    }
};

using Gens = std::vector<std::uint64_t>;

TEST(FlashPictureSlot, TheSecondToArriveWritesOnceAndNeverBeforeTheSave) {
    struct Case {
        const char* name;
        bool bPictureFirst;
    };
    for (const Case c : {Case{"picture first: the save's end writes it", true},
                         Case{"save first: the picture writes itself", false}}) {
        SCOPED_TRACE(c.name);
        Line line;
        CFlashPictureSlot slot;
        if (c.bPictureFirst) {
            EXPECT_FALSE(slot.Prepared(3, line.Picture(3)));
            EXPECT_TRUE(line.taken.empty()) << "written before its save was durable";
            EXPECT_TRUE(slot.Durable(3));
        } else {
            EXPECT_FALSE(slot.Durable(3));
            EXPECT_TRUE(slot.Prepared(3, line.Picture(3)));
        }
        EXPECT_EQ(line.taken, Gens{3});
        // Neither a late repeat of either side writes it again.
        EXPECT_FALSE(slot.Durable(3));
        EXPECT_FALSE(slot.Prepared(3, line.Picture(3)));
        EXPECT_EQ(line.taken, Gens{3});
        // The flash pass of that state finds it on the line, once.
        EXPECT_TRUE(slot.TakeWritten(3));
        EXPECT_FALSE(slot.TakeWritten(3));
    }
}

TEST(FlashPictureSlot, AnOlderStateIsNeverWrittenAfterANewerOne) {
    Line line;
    CFlashPictureSlot slot;
    // A picture of a save that was overtaken: the newer picture replaces it, and the end of the
    // older save writes nothing.
    slot.Prepared(1, line.Picture(1));
    slot.Prepared(2, line.Picture(2));
    EXPECT_FALSE(slot.Durable(1));
    EXPECT_TRUE(line.taken.empty());
    EXPECT_TRUE(slot.Durable(2));
    // A picture drawn of an older state once a newer one is durable or written is dropped.
    EXPECT_FALSE(slot.Prepared(1, line.Picture(1)));
    slot.Durable(4);
    EXPECT_FALSE(slot.Prepared(3, line.Picture(3)));
    // A pass that drew an older state than the one written ahead does not write; one of that
    // state or newer does.
    EXPECT_FALSE(slot.WritePass(1, line.Picture(1)));
    EXPECT_TRUE(slot.WritePass(2, line.Picture(2)));
    EXPECT_TRUE(slot.WritePass(5, line.Picture(5)));
    EXPECT_EQ(line.taken, (Gens{2, 2, 5}));
    // A kept picture older than the state now durable is let go.
    slot.Prepared(7, line.Picture(7));
    EXPECT_FALSE(slot.Durable(8));
    EXPECT_FALSE(slot.Durable(7));
    // A pass drew a newer state (saved by another thread) before the end of the older save
    // was told: the older picture stays off the line.
    slot.Prepared(9, line.Picture(9));
    EXPECT_TRUE(slot.WritePass(10, line.Picture(10)));
    EXPECT_FALSE(slot.Durable(9));
    EXPECT_EQ(line.taken, (Gens{2, 2, 5, 10}));
}

TEST(FlashPictureSlot, TheFlashPassDrawsAgainUnlessThePictureWrittenAheadIsTheLast) {
    Line line;
    CFlashPictureSlot slot;
    slot.Prepared(1, line.Picture(1));
    slot.Durable(1);
    // Another picture of the same state followed it (a redraw): the flash pass draws again.
    EXPECT_TRUE(slot.WritePass(1, line.Picture(1)));
    EXPECT_FALSE(slot.TakeWritten(1));
    // The picture written ahead is of another state than the pass draws.
    slot.Prepared(2, line.Picture(2));
    slot.Durable(2);
    EXPECT_FALSE(slot.TakeWritten(3));
    // A line that refused the picture: nothing is on it, the pass draws.
    line.bRefuses = true;
    slot.Prepared(4, line.Picture(4));
    EXPECT_FALSE(slot.Durable(4));
    EXPECT_FALSE(slot.TakeWritten(4));
    // Forgotten at a new Open: generations start again.
    line.bRefuses = false;
    slot.Reset();
    EXPECT_TRUE(slot.WritePass(1, line.Picture(1)));
    EXPECT_FALSE(slot.Durable(1));
    EXPECT_EQ(line.taken, (Gens{1, 1, 2, 1}));
}

// The output thread draws and the commit thread ends saves at the same time, generation after
// generation: every picture written was durable when written, and the line takes them in order.
TEST(FlashPictureSlot, RacingSidesWriteInOrderAndOnlyDurablePictures) {
    constexpr std::uint64_t kGens = 3000;
    CFlashPictureSlot slot;
    std::atomic<std::uint64_t> durable{0};
    std::mutex lineMutex;  // the writes happen under the slot's lock; this only guards the list
    Gens taken;
    bool early = false;
    auto picture = [&](std::uint64_t nGen) {
        return [&, nGen] {
            std::lock_guard lock(lineMutex);
            if (nGen > durable.load()) early = true;
            taken.push_back(nGen);
            return true;
        };
    };
    std::thread output([&] {
        for (std::uint64_t g = 1; g <= kGens; ++g) {
            slot.Prepared(g, picture(g));
            // A redraw in between, of the state durable now (what a pass draws).
            if (g % 7 == 0) {
                const std::uint64_t shown = durable.load();
                slot.WritePass(shown, picture(shown));
            }
        }
    });
    std::thread commit([&] {
        for (std::uint64_t g = 1; g <= kGens; ++g) {
            durable.store(g);
            slot.Durable(g);
        }
    });
    output.join();
    commit.join();
    std::lock_guard lock(lineMutex);
    EXPECT_FALSE(early) << "a picture reached the line before its save was durable";
    ASSERT_FALSE(taken.empty());
    for (std::size_t i = 1; i < taken.size(); ++i)
        ASSERT_LE(taken[i - 1], taken[i]) << "an older state after a newer one at " << i;
    // The last generation meets both sides in some order, so it is always written.
    EXPECT_EQ(taken.back(), kGens);
}

}  // namespace
