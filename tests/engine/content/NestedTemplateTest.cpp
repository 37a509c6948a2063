// Template instances inside templates: overrides, scoped ids, depth, cycles, self references.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"

using namespace engine;
using namespace content_test;

namespace {

// Loads templates that contain instances of other templates and walks object paths to the Probes
// whose values and references show how the parts were joined. ProbeAt treats an empty path as the
// root itself and returns null when the path leads nowhere or the object has no Probe. Paths here
// use object names, while references in the files use ids joined by instance, such as
// "gate1/target". The tests go from one level of nesting to several, then to templates that name
// themselves.
Probe* ProbeAt(const SceneObject& root, std::string_view path) {
    Transform* t = path.empty() ? &root.transform() : root.transform().FindPath(path);
    return t ? t->sceneObject().GetComponent<Probe>() : nullptr;
}

class ContentNested : public ::testing::Test {
protected:
    void SetUp() override { UseAssets(FixtureAssets()); }
    // Bound when the fixture is constructed, before SetUp; it refers to the shared database and so
    // sees what UseAssets sets up.
    AssetDatabase& db = AssetDatabase::Get();
};

TEST_F(ContentNested, InstanceWithOverridesAndReferencesIntoIt) {
    const SceneObject* level = db.LoadTemplate("templates/level.json");
    ASSERT_NE(level, nullptr) << (db.errors().empty() ? "" : db.errors()[0]);
    // Both children are instances of one gate template. The first carries overrides and the second
    // serves as the comparison, so each pair of checks shows an override staying with its own
    // instance.
    const SceneObject& gate1 = level->transform().GetChild(0)->sceneObject();
    const SceneObject& gate2 = level->transform().GetChild(1)->sceneObject();
    EXPECT_EQ(gate1.name, "Gate 1");
    EXPECT_EQ(gate1.tag, "Gate") << "path \"\" overrides the instance root";
    EXPECT_EQ(gate2.name, "Gate") << "an instance keeps the template's values where nothing overrides them";
    EXPECT_EQ(gate1.transform().localPosition(), Vec3(0, 0, 40));
    EXPECT_EQ(ProbeAt(gate1, "Door")->value, 5);
    EXPECT_EQ(ProbeAt(gate2, "Door")->value, 1);
    EXPECT_FALSE(gate1.transform().FindPath("Targets/Target B")->sceneObject().activeSelf());
    EXPECT_TRUE(gate2.transform().FindPath("Targets/Target B")->sceneObject().activeSelf());

    Probe* watcher = ProbeAt(*level, "Watcher");
    EXPECT_EQ(watcher->partner.get(), ProbeAt(gate1, "Targets/Target A")) << "\"gate1/target\"";
    EXPECT_EQ(watcher->outside.get(), &gate2.transform().FindChild("Door")->sceneObject());
    EXPECT_EQ(ProbeAt(gate1, "Door")->partner.get(), watcher) << "an override may refer to the outer file";
    // The same authored reference yields a different Door for each instance, because ids inside
    // the gate are resolved per instance.
    EXPECT_EQ(ProbeAt(gate1, "")->partner.get(), ProbeAt(gate1, "Door")) << "refs inside the instance stay inside it";
    EXPECT_EQ(ProbeAt(gate2, "")->partner.get(), ProbeAt(gate2, "Door"));

    // Loaded after the level was built with its overrides, so a change leaking into the shared
    // gate would show as 5.
    const SceneObject* gate = db.LoadTemplate("templates/gate.json");
    EXPECT_EQ(ProbeAt(*gate, "Door")->value, 1) << "overrides change the instance, not the template";
}

TEST_F(ContentNested, InstancesNestToAnyDepthAndSurviveInstantiate) {
    const SceneObject* course = db.LoadTemplate("templates/course.json");
    ASSERT_NE(course, nullptr) << (db.errors().empty() ? "" : db.errors()[0]);
    // The name path passes through the "Targets" object, but the id form "lvl/gate1/target" does
    // not: it lists the two instances and then the object's own id.
    Probe* innerTarget = ProbeAt(*course, "Level/Gate 1/Targets/Target A");
    ASSERT_NE(innerTarget, nullptr);
    EXPECT_EQ(innerTarget->value, 77);
    EXPECT_EQ(ProbeAt(*course, "Finish")->partner.get(), innerTarget) << "\"lvl/gate1/target\"";
    EXPECT_EQ(db.FindInTemplate("templates/course.json", "lvl/gate1/target"), &innerTarget->sceneObject());

    Engine engine;
    SceneObject* live = Instantiate(*course);
    Probe* liveTarget = ProbeAt(*live, "Level/Gate 1/Targets/Target A");
    EXPECT_EQ(ProbeAt(*live, "Finish")->partner.get(), liveTarget);
    // This reference was authored one file further in than the one from Finish, yet both must meet
    // at the same live object.
    EXPECT_EQ(ProbeAt(*live, "Level/Watcher")->partner.get(), liveTarget);
    EXPECT_EQ(liveTarget->value, 77);
}

TEST_F(ContentNested, ATemplateThatIncludesItselfIsAnError) {
    EXPECT_EQ(db.LoadTemplate("templates/cycle_a.json"), nullptr);
    ASSERT_FALSE(db.errors().empty());
    // The position is given in the file whose instance closes the loop, and the chain begins and
    // ends with the same template.
    EXPECT_EQ(db.errors()[0],
              "templates/cycle_b.json: /children/0/children/0/instance: template cycle: "
              "templates/cycle_a.json -> templates/cycle_b.json -> templates/cycle_a.json");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, db.errors()[0]));
    EXPECT_EQ(db.LoadTemplate("templates/cycle_b.json"), nullptr) << "the failure is remembered";
}

TEST_F(ContentNested, ATemplateMayReferToItselfAsAnAsset) {
    // A reference needs only the root's address, so unlike an instance it does not build the
    // template inside itself again.
    const SceneObject* bullet = db.LoadTemplate("templates/self_ref.json");
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->GetComponent<Probe>()->outside.get(), bullet);
    Engine engine;
    SceneObject* shot = Instantiate(*bullet);
    // Instantiating moves the self reference to the new root; left alone it would still point to
    // bullet.
    EXPECT_EQ(shot->GetComponent<Probe>()->outside.get(), shot) << "the root is inside the copied tree";
}

}  // namespace
