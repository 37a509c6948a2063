// Long chains of bombs: every bomb goes off once and in the order the nested blasts give (each
// blast's listeners visited in the registry's order, a bomb's own blast run before its blaster
// visits the next listener), while the stack and the memory a chain takes stay bounded however
// many bombs it runs through.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "WorldFixture.h"
#include "game/world/Bomb.h"
#include "engine/core/Scene.h"
#include "game/world/ExplosionChain.h"

namespace world_test {
namespace {

class BombChainTest : public WorldTest {
protected:
    struct Placed {
        Bomb* bomb;
        HitListener* listener;
        Vec3 position;
    };
    std::vector<Placed> bombs;
    std::vector<int> order;  // bombs in the order they went off
    uintptr_t deepestFrame = UINTPTR_MAX;

    void SetUp() override {
        WorldTest::SetUp();
        ExplosionChain::ResetCounters();
    }

    /// A bomb armed as the shipped template wires it: its own listener's onHit sets it off.
    void Place(Vec3 position, float range) {
        const int index = static_cast<int>(bombs.size());
        SceneObject* o = Make("Bomb", position);
        auto* l = o->AddComponent<HitListener>();
        l->receiveNonBulletHit = true;
        Bomb* bomb = o->AddComponent<Bomb>();
        bomb->range = range;
        l->onHit.AddListener([this, bomb, index](const engine::Collision&) {
            const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
            if (frame < deepestFrame) deepestFrame = frame;
            if (!bomb->exploded) order.push_back(index);
            bomb->Explode();
        });
        bombs.push_back({bomb, l, position});
    }

    /// What the rules give: each blast walks every bomb in placement order, setting off those in
    /// range at once, inside its own walk (plain recursion over a small model).
    std::vector<int> ReferenceOrder(int first) const {
        std::vector<int> out;
        std::vector<bool> gone(bombs.size(), false);
        std::function<void(int)> blast = [&](int i) {
            gone[i] = true;
            out.push_back(i);
            for (size_t j = 0; j < bombs.size(); ++j)
                if (static_cast<int>(j) != i && engine::Distance(bombs[j].position, bombs[i].position) <
                                                    bombs[i].bomb->range && !gone[j])
                    blast(static_cast<int>(j));
        };
        blast(first);
        return out;
    }

    /// How far below this frame the deepest bomb reaction ran, in bytes.
    size_t StackUsed(uintptr_t base) const { return deepestFrame < base ? base - deepestFrame : 0; }
};

TEST_F(BombChainTest, ChainsGoOffInTheNestedOrderOfTheRulesAtAnyDepth) {
    // A grid of bombs that reach their four neighbours: the chain branches and runs far deeper
    // than the blasts that nest, so the queued ones must keep the rules' order.
    struct Case {
        const char* name;
        int width, height, first;
    };
    const Case cases[] = {{"a pair", 2, 1, 0},
                          {"a short row, hit in the middle", 9, 1, 4},
                          {"a long row, hit in the middle", 200, 1, 100},
                          {"a grid, hit off-centre", 30, 20, 287}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Placed& p : bombs) engine::DestroyImmediate(&p.bomb->sceneObject());
        bombs.clear();
        order.clear();
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) Place({static_cast<float>(x), 0, static_cast<float>(y)}, 1.1f);

        const std::vector<int> expected = ReferenceOrder(c.first);
        bombs[c.first].listener->ReceiveDirectHit(engine::Collision{});

        EXPECT_EQ(order, expected);
        EXPECT_EQ(order.size(), bombs.size()) << "every bomb goes off, once";
        EXPECT_LE(ExplosionChain::DeepestNesting(), ExplosionChain::MAX_NESTED);
    }
}

TEST_F(BombChainTest, AChainOfThousandsRunsOnABoundedStackAndGivesItsMemoryBack) {
    // A row in which each bomb reaches only the next: one blast inside the other, 4000 deep.
    constexpr int COUNT = 4000;
    for (int i = 0; i < COUNT; ++i) Place({static_cast<float>(i), 0, 0}, 1.5f);
    const auto base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));

    bombs.front().listener->ReceiveDirectHit(engine::Collision{});

    EXPECT_EQ(static_cast<int>(order.size()), COUNT);
    EXPECT_TRUE(bombs.back().bomb->exploded);
    // Nested as deep as the chain, the reactions ran megabytes down the stack (4000 levels of a
    // blast, its listener's events and the bomb); now only the nested few are on it.
    EXPECT_LT(StackUsed(base), size_t{512} << 10) << StackUsed(base) << " bytes";
    EXPECT_EQ(ExplosionChain::DeepestNesting(), ExplosionChain::MAX_NESTED);
    EXPECT_LE(ExplosionChain::LogCapacity(), size_t{1024}) << "the chain's log is given back";
}

TEST_F(BombChainTest, ListenersThatJoinOrLeaveDuringADeepChainAreVisitedAsTheRegistryStoodThen) {
    // A row of 40 bombs set off from its first, so the blasts past the nesting limit are queued.
    // Bomb 30's blast reaches a switch (placed after it, before bomb 31) that switches on a
    // listener beyond the row's far end and switches off one beside bombs 34 and 35, before
    // the blasts that would reach them.
    for (int i = 0; i <= 30; ++i) Place({static_cast<float>(i), 0, 0}, 1.5f);
    HitListener* toggle = Listener("switch", {30, 0, 1.2f});
    for (int i = 31; i < 40; ++i) Place({static_cast<float>(i), 0, 0}, 1.5f);
    HitListener* late = Listener("late", {40, 0, 0});
    late->SetEnabled(false);
    HitListener* early = Listener("early", {34.5f, 0, 0});
    toggle->onHit.AddListener([late, early](const engine::Collision&) {
        late->SetEnabled(true);
        early->SetEnabled(false);
    });

    bombs.front().listener->ReceiveDirectHit(engine::Collision{});

    EXPECT_EQ(order, ReferenceOrder(0));
    EXPECT_EQ(Count("switch onHit"), 1);
    EXPECT_EQ(Count("early onHit"), 0) << "switched off before any blast reached it";
    EXPECT_EQ(Count("late onHit"), 1) << "the last bomb's blast reaches it once it has joined";
    EXPECT_GT(ExplosionChain::MostQueued(), size_t{0}) << "the row ran past the nesting limit";
}

}  // namespace
}  // namespace world_test
