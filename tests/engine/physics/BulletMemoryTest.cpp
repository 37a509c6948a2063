// The memory the physics library allocates through: a freed block is what the next request of
// its class gets, zeroed as the library's own allocator hands memory out; blocks it did not
// hand out go back to the C heap; and a pooled body leaving and joining the world over and
// over holds no more memory than its first cycle took.
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "SceneFixture.h"
#include "engine/physics/detail/BulletMemory.h"

namespace physics_test {
namespace {

namespace memory = engine::detail::BulletMemory;

TEST(BulletMemory, FreedBlocksComeBackZeroedAndLiveOnesAreNeverShared) {
    struct Case {
        std::size_t size;
        bool recycled;
    };
    for (Case c : {Case{1, true}, Case{32, true}, Case{33, true}, Case{1000, true}, Case{1025, true},
                   Case{memory::LARGEST, true}, Case{memory::LARGEST + 1, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<void*> live;
        for (int i = 0; i < 12; ++i) {
            void* b = memory::Allocate(c.size);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
            std::memset(b, 0xAB, c.size);  // the whole size is usable
            live.push_back(b);
        }
        EXPECT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size());
        const memory::Usage before = memory::CurrentUsage();
        const std::set<void*> freed(live.begin(), live.end());
        for (void* b : live) memory::Free(b);
        EXPECT_EQ(memory::CurrentUsage().liveBlocks + (c.recycled ? live.size() : 0), before.liveBlocks);
        std::vector<void*> again;
        for (int i = 0; i < 12; ++i) {
            void* b = memory::Allocate(c.size);
            const auto* bytes = static_cast<const unsigned char*>(b);
            for (std::size_t k = 0; k < c.size; ++k) ASSERT_EQ(bytes[k], 0) << "byte " << k;
            again.push_back(b);
        }
        if (c.recycled) {
            for (void* b : again) EXPECT_TRUE(freed.count(b)) << "a fresh block while freed ones wait";
            EXPECT_EQ(memory::CurrentUsage().slabBytes, before.slabBytes);
        }
        for (void* b : again) memory::Free(b);
    }
}

TEST(BulletMemory, BlocksOfTheCHeapAreFreedThere) {
    // What the library took before the hook was set comes back through it.
    const memory::Usage before = memory::CurrentUsage();
    for (std::size_t size : {std::size_t{16}, std::size_t{500}, memory::LARGEST * 2}) {
        void* b = std::malloc(size);
        ASSERT_NE(b, nullptr);
        memory::Free(b);
    }
    memory::Free(nullptr);
    EXPECT_EQ(memory::CurrentUsage().liveBlocks, before.liveBlocks);
    EXPECT_EQ(memory::CurrentUsage().slabBytes, before.slabBytes);
}

TEST_F(SceneTest, APooledBodyLeavingAndJoiningHoldsNoMoreMemoryThanItsFirstCycle) {
    SceneObject* ground = Make("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vec3(0), Vec3(20, 1, 20));
    SceneObject* shot = Make("Shot", {0, 1, 0});
    Rigidbody* body = Body(shot);
    body->collisionDetection = CollisionDetectionMode::Continuous;
    shot->AddComponent<SphereCollider>(Vec3(0), 0.15f);
    auto cycle = [&](int n) {
        shot->SetActive(false);
        Steps(1);
        shot->transform().SetLocalPosition({-2.0f + 0.01f * static_cast<float>(n % 100), 1.0f, 0});
        shot->SetActive(true);
        body->SetVelocity({0, 0, 5});
        Steps(1);
    };
    for (int n = 0; n < 20; ++n) cycle(n);
    const memory::Usage warm = memory::CurrentUsage();
    for (int n = 20; n < 500; ++n) cycle(n);
    const memory::Usage after = memory::CurrentUsage();
    EXPECT_EQ(after.slabBytes, warm.slabBytes);
    EXPECT_EQ(after.liveBlocks, warm.liveBlocks);
}

}  // namespace
}  // namespace physics_test
