// The level contract as the race manager and the level check read it: which Character is the
// player and which the opponent, which children are the lane markers, and what a level lacks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/characters/Character.h"
#include "game/race/LevelLayout.h"

namespace {

using engine::SceneObject;

SceneObject* AddRacer(SceneObject& parent, const std::string& name, const std::string& tag = "Untagged") {
    SceneObject* o = parent.CreateChild(name);
    o->tag = tag;
    o->AddComponent<Character>();
    return o;
}

// The four markers on the root, a course holding a tagged player and an opponent.
std::unique_ptr<SceneObject> WholeLevel() {
    auto root = std::make_unique<SceneObject>("Level");
    for (const char* marker : LevelLayout::MARKERS) root->CreateChild(marker);
    SceneObject* course = root->CreateChild("Course");
    AddRacer(*course, "Opponent");
    AddRacer(*course, "Racer", "Player");
    return root;
}

struct LayoutCase {
    const char* name;
    std::function<void(SceneObject&)> edit;
    const char* player;  // names, "" for none
    const char* ai;
    const char* missing;
};
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class LevelLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LevelLayoutTest, FindsTheRacersAndMarkersAndNamesWhatIsMissing) {
    const LayoutCase& c = GetParam();
    std::unique_ptr<SceneObject> level = WholeLevel();
    c.edit(*level);
    const LevelLayout layout = LevelLayout::Find(*level);
    auto name = [](const Character* r) { return r ? r->sceneObject().name : std::string(); };
    EXPECT_EQ(name(layout.player), c.player);
    EXPECT_EQ(name(layout.ai), c.ai);
    EXPECT_EQ(layout.Missing(), c.missing);
    const auto racers = LevelLayout::FindRacers(*level);
    EXPECT_EQ(racers.player, layout.player);
    EXPECT_EQ(racers.ai, layout.ai);
    for (size_t i = 0; i < LevelLayout::MARKERS.size(); ++i)
        if (engine::Transform* m = layout.markers()[i]) {
            EXPECT_EQ(m->sceneObject().name, LevelLayout::MARKERS[i]);
            EXPECT_EQ(m->parent(), &level->transform()) << "a marker is a direct child of the root";
        }
}

SceneObject& Child(SceneObject& o, const char* path) {
    return o.transform().FindPath(path)->sceneObject();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelLayoutTest,
    ::testing::Values(
        LayoutCase{"Whole", [](SceneObject&) {}, "Racer", "Opponent", ""},
        // Depth-first order decides between two tagged racers; the second is the opponent.
        LayoutCase{"TwoTaggedRacers", [](SceneObject& l) { Child(l, "Course/Opponent").tag = "Player"; },
                   "Opponent", "Racer", ""},
        LayoutCase{"NoTaggedRacer", [](SceneObject& l) { Child(l, "Course/Racer").tag = "Untagged"; }, "",
                   "Opponent", "a racer tagged \"Player\""},
        // An inactive racer takes no part: the other one is the only racer left.
        LayoutCase{"InactivePlayer", [](SceneObject& l) { Child(l, "Course/Racer").SetActive(false); }, "",
                   "Opponent", "a racer tagged \"Player\""},
        LayoutCase{"OneRacer", [](SceneObject& l) { Child(l, "Course/Opponent").SetActive(false); }, "Racer",
                   "", "an opponent"},
        // A marker one level down is not a lane marker.
        LayoutCase{"NestedMarker",
                   [](SceneObject& l) {
                       Child(l, "End AI").name = "Old End AI";
                       Child(l, "Course").CreateChild(LevelLayout::END_AI);
                   },
                   "Racer", "Opponent", "\"End AI\""},
        LayoutCase{"Nothing",
                   [](SceneObject& l) {
                       for (const char* marker : LevelLayout::MARKERS) Child(l, marker).name += " (old)";
                       Child(l, "Course").SetActive(false);
                   },
                   "", "",
                   "a racer tagged \"Player\", an opponent, \"Begin Player\", \"End Player\", \"Begin AI\", "
                   "\"End AI\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
