// The simulator's store of small blocks: every block is aligned and its own (no two overlap,
// whatever the sizes and threads), freed blocks come back, and large ones go to malloc.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "SmallBlocks.h"

namespace {

// The store is the plain native simulator's: the web build keeps the library's allocator (and
// its memory has no address range to reserve), so there is nothing of it to check there.
#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_STORE() GTEST_SKIP() << "the web build keeps the library's allocator"
#else
#define SKIP_WITHOUT_STORE() (void)0
#endif

struct Held {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
};

void Fill(const Held& h) {
    std::memset(h.p, h.mark, h.size);
}

bool Intact(const Held& h) {
    for (std::size_t i = 0; i < h.size; ++i)
        if (h.p[i] != h.mark) return false;
    return true;
}

const std::size_t SIZES[] = {0, 1, 8, 15, 16, 17, 24, 31, 32, 33, 48, 63, 64, 65, 100, 127, 128, 129,
                             200, 255, 256, 257, 384, 511, small_blocks::MAX_SIZE, small_blocks::MAX_SIZE + 1,
                             1000, 4096, 100000};

// Many blocks of every size at once, each filled to its last byte: a block handed out twice, or
// one smaller than asked for, spoils another's pattern.
std::vector<Held> TakeMany(int rounds, unsigned char salt) {
    std::vector<Held> held;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t size : SIZES) {
            Held h{static_cast<unsigned char*>(small_blocks::Allocate(size)), size,
                   static_cast<unsigned char>(salt + held.size() * 7)};
            if (!h.p) return held;
            Fill(h);
            held.push_back(h);
        }
    return held;
}

TEST(SmallBlocks, BlocksAreAlignedTheirOwnAndComeBackOnceFreed) {
    SKIP_WITHOUT_STORE();
    std::vector<Held> held = TakeMany(300, 1);
    ASSERT_EQ(held.size(), 300 * std::size(SIZES));
    std::set<unsigned char*> small;
    for (const Held& h : held) {
        SCOPED_TRACE(h.size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h.p) % 16, 0u);
        EXPECT_TRUE(Intact(h));
        EXPECT_EQ(small_blocks::FromStore(h.p), h.size <= small_blocks::MAX_SIZE);
        if (h.size <= small_blocks::MAX_SIZE) small.insert(h.p);
    }
    EXPECT_FALSE(small_blocks::FromStore(nullptr));
    int local = 0;
    EXPECT_FALSE(small_blocks::FromStore(&local));
    for (const Held& h : held) small_blocks::Release(h.p);
    small_blocks::Release(nullptr);
    // The same sizes again are served from what was freed, not from fresh memory.
    std::vector<Held> again = TakeMany(300, 2);
    ASSERT_EQ(again.size(), held.size());
    for (const Held& h : again) {
        EXPECT_TRUE(Intact(h)) << h.size;
        if (h.size <= small_blocks::MAX_SIZE) {
            EXPECT_TRUE(small.count(h.p)) << h.size;
        }
        small_blocks::Release(h.p);
    }
}

// Threads take, fill and free blocks at once, and free blocks another thread took: no block is
// ever handed to two holders.
TEST(SmallBlocks, ThreadsNeverShareABlock) {
    SKIP_WITHOUT_STORE();
    constexpr int THREADS = 4;
    std::vector<std::vector<Held>> handedOver(THREADS);
    std::vector<int> spoiled(THREADS, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([i, &handedOver, &spoiled] {
            for (int round = 0; round < 20; ++round) {
                std::vector<Held> held = TakeMany(20, static_cast<unsigned char>(i * 50 + round));
                for (std::size_t k = 0; k < held.size(); ++k) {
                    if (!Intact(held[k])) ++spoiled[i];
                    if (k % 3 == 0) handedOver[i].push_back(held[k]);
                    else small_blocks::Release(held[k].p);
                }
            }
        });
    for (std::thread& t : threads) t.join();
    // Every thread frees what its neighbour kept, while all of them take again.
    threads.clear();
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([i, &handedOver, &spoiled] {
            std::vector<Held> held = TakeMany(20, static_cast<unsigned char>(200 + i));
            for (const Held& h : handedOver[(i + 1) % THREADS]) {
                if (!Intact(h)) ++spoiled[i];
                small_blocks::Release(h.p);
            }
            for (const Held& h : held) {
                if (!Intact(h)) ++spoiled[i];
                small_blocks::Release(h.p);
            }
        });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < THREADS; ++i) EXPECT_EQ(spoiled[i], 0) << "thread " << i;
}

}  // namespace
