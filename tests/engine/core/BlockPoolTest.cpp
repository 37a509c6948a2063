// The recycled blocks behind routine frames: what a frame gives back is what the next frame of
// that size gets, so starting routines over and over stops reaching the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/core/BlockPool.h"

using namespace engine;

TEST(BlockPool, FreedBlocksAreHandedOutAgainAndLiveOnesNeverShared) {
    struct Case {
        std::size_t size;
        bool recycled;
    };
    for (Case c : {Case{1, true}, Case{64, true}, Case{200, true}, Case{BlockPool::LARGEST, true},
                   Case{BlockPool::LARGEST + 1, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<void*> live;
        for (int i = 0; i < 8; ++i) {
            live.push_back(BlockPool::Allocate(c.size));
            std::memset(live.back(), i, c.size);  // the whole size is usable
        }
        EXPECT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size());
        const std::set<void*> freed(live.begin(), live.end());
        for (void* b : live) BlockPool::Free(b, c.size);
        std::vector<void*> again;
        for (int i = 0; i < 8; ++i) again.push_back(BlockPool::Allocate(c.size));
        if (c.recycled) {
            for (void* b : again) EXPECT_TRUE(freed.count(b)) << "a fresh block while freed ones wait";
        }
        for (void* b : again) BlockPool::Free(b, c.size);
    }
    // A request of another size class does not take a block of this one.
    void* small = BlockPool::Allocate(32);
    BlockPool::Free(small, 32);
    void* large = BlockPool::Allocate(1000);
    EXPECT_NE(large, small);
    BlockPool::Free(large, 1000);
}
