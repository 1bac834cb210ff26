// A count or a length that the remaining bytes cannot hold is refused before anything is
// allocated for it. The global allocator of this program records the largest request made while
// a read runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/archive.h"

namespace {
thread_local bool t_bWatching = false;
thread_local std::size_t t_nLargest = 0;
}  // namespace

void* operator new(std::size_t n) {
    if (t_bWatching && n > t_nLargest) t_nLargest = n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a read that must be refused; returns the largest allocation it asked for.
template <class Read>
std::size_t LargestAllocationOfRefusedRead(const Bytes& bytes, Read read) {
    CArchive in(bytes);
    t_nLargest = 0;
    t_bWatching = true;
    bool refused = false;
    try {
        read(in);
    } catch (const CArchiveException&) {
        refused = true;
    }
    t_bWatching = false;
    EXPECT_TRUE(refused);
    return t_nLargest;
}

TEST(ArchiveAllocation, HugeCountsAndLengthsAllocateNothingBig) {
    const Bytes hugeList = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes hugeString = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'};
    const Bytes longList = {0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00, 1, 2, 3, 4};  // 1 Mi entries
    EXPECT_LT(LargestAllocationOfRefusedRead(hugeList, [](CArchive& a) { a.ReadIntList(); }),
              1024u);
    EXPECT_LT(LargestAllocationOfRefusedRead(hugeString, [](CArchive& a) { a.ReadString(); }),
              1024u);
    EXPECT_LT(LargestAllocationOfRefusedRead(longList, [](CArchive& a) { a.ReadIntList(); }),
              1024u);
}

TEST(ArchiveAllocation, TheWatchSeesAnAllocation) {
    // The allocator hook itself works: a list that fits is allocated while watched.
    Bytes list = {0x00, 0x01};  // 256 entries
    list.resize(2 + 256 * 4, 0);
    CArchive in(list);
    t_nLargest = 0;
    t_bWatching = true;
    const std::vector<std::int32_t> values = in.ReadIntList();
    t_bWatching = false;
    EXPECT_EQ(values.size(), 256u);
    EXPECT_GE(t_nLargest, 1024u);
}

}  // namespace
