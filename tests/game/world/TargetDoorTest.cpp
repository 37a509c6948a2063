// Target doors: the three door rules step by step (switches, events, the log line, the obstacle
// and the racer it holds), forgetting hits on re-enabling, and a target listed by two doors.
#include <gtest/gtest.h>

#include <utility>

#include "GateFixture.h"

namespace world_test {
namespace {

using DoorType = MultiTargetDoor::DoorType;
using Events = std::vector<std::string>;

struct Step {
    int target;     // 0 = A, 1 = B
    bool open;      // the obstacle afterwards
    Events events;  // what fired during this hit
    bool logs;      // "MultiTargetDoor Open: Gate" written by this hit
};
struct Case {
    const char* name;
    DoorType type;
    std::vector<Step> steps;
    std::pair<bool, bool> switches;  // A, B at the end
};

// AllSwitch follows the switches, so hitting A again closes the gate and a further hit reopens it.
// AllHit ignores the repeated hit on A and opens with B; the last hit on A logs again but fires no
// event, as the obstacle is already open. The final switches follow from the number of hits: under
// AllHit, A is hit three times and B once, so both end on; under AnyHit, B is hit twice and ends
// off.
const Case CASES[] = {
    {"AllSwitch",
     DoorType::AllSwitch,
     {{0, false, {"A on"}, false},
      {1, true, {"B on", "Gate opened"}, true},
      {0, false, {"A off", "Gate closed"}, false},
      {0, true, {"A on", "Gate opened"}, true}},
     {true, true}},
    {"AllHit",
     DoorType::AllHit,
     {{0, false, {}, false}, {0, false, {}, false}, {1, true, {"Gate opened"}, true}, {0, true, {}, true}},
     {true, true}},
    {"AnyHit", DoorType::AnyHit, {{1, true, {"Gate opened"}, true}, {1, true, {}, true}}, {false, false}},
};

TEST_F(GateTest, EachDoorRuleOpensAndClosesItsObstacleHitByHit) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        // All cases run inside one test, so what an earlier case recorded has to be cleared by
        // hand.
        events.clear();
        engine::Log::Clear();
        HitListener* targets[] = {Target("A"), Target("B")};
        Obstacle* gate = Gate("Gate", {targets[0], targets[1]}, c.type);
        Character* racer = Racer("Racer", {0, 0, 0});
        gate->StopCharacter(racer);
        ASSERT_TRUE(racer->obstacleStop);

        int logLines = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("hit " + std::to_string(i + 1));
            Hit(targets[s.target]);
            EXPECT_EQ(gate->opened(), s.open);
            EXPECT_EQ(TakeEvents(), s.events);
            logLines += s.logs ? 1 : 0;
            // The log keeps growing during a case, so it is compared with a running total, whereas
            // TakeEvents empties the event list after each hit.
            EXPECT_EQ(DoorLogLines("Gate"), logLines);
        }
        // In the AllSwitch case the gate closes again on the third hit, and that must not take
        // hold of the released racer once more.
        EXPECT_FALSE(racer->obstacleStop) << "released when the door first opened";
        EXPECT_EQ(gate->holdedCharacter.get(), nullptr);
        EXPECT_EQ(std::make_pair(targets[0]->switchValue, targets[1]->switchValue), c.switches)
            << "every rule flips the switch of the target hit";
        // The next case reuses the same names, so the gate, its targets and the racer are all
        // removed first.
        engine::DestroyImmediate(&gate->sceneObject());
        for (HitListener* t : targets) engine::DestroyImmediate(&t->sceneObject());
        engine::DestroyImmediate(&racer->sceneObject());
    }
}

// The door keeps its record of hits apart from the switches, which live on the targets.
// Re-enabling clears the record only, so A still has its switch on but must be hit again.
TEST_F(GateTest, ReEnablingAnAllHitDoorForgetsEarlierHitsButNotTheSwitches) {
    HitListener* a = Target("A");
    HitListener* b = Target("B");
    Obstacle* gate = Gate("Gate", {a, b}, DoorType::AllHit);
    auto* door = gate->GetComponent<MultiTargetDoor>();

    Hit(a);
    door->SetEnabled(false);
    Hit(b);
    EXPECT_FALSE(b->switchValue) << "a disabled door is not listening";
    door->SetEnabled(true);
    Hit(b);
    EXPECT_FALSE(gate->opened()) << "the hit on A before the re-enable no longer counts";
    EXPECT_TRUE(a->switchValue);
    EXPECT_TRUE(b->switchValue);
    Hit(a);
    EXPECT_TRUE(gate->opened());
}

// The doors react in the order they were created. Both use the default AllSwitch rule, and the
// first does not look again after the second has flipped the switch back, so it stays open.
TEST_F(GateTest, ATargetListedByTwoDoorsIsFlippedTwiceByOneHit) {
    HitListener* shared = Target("Shared");
    HitListener* other = Target("Other");
    Obstacle* first = Gate("First", {shared});
    Obstacle* second = Gate("Second", {other, shared});

    Hit(shared);
    EXPECT_FALSE(shared->switchValue) << "back where it started";
    EXPECT_EQ(TakeEvents(), (Events{"Shared on", "First opened", "Shared off"}))
        << "the first door saw it on and opened; the second flipped it off again, and is closed";
    EXPECT_TRUE(first->opened());
    EXPECT_FALSE(second->opened());
}

// The gate starts closed and has no targets, so the direct calls are the only cause of events:
// five calls, of which two change the state.
TEST_F(GateTest, OpeningAnOpenObstacleOrClosingAClosedOneFiresNothing) {
    Obstacle* gate = Gate("Gate", {});
    gate->Close();
    gate->Open();
    gate->Open();
    gate->Close();
    gate->Close();
    EXPECT_EQ(TakeEvents(), (Events{"Gate opened", "Gate closed"}));
}

}  // namespace
}  // namespace world_test
