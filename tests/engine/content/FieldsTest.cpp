// Every supported field type read from one fixture file, and the object fields around it.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Curve.h"
#include "engine/core/Engine.h"

using namespace engine;
using namespace content_test;

namespace {

// Loads all_fields.json before each test and reads the parsed values straight from the template,
// without instantiating it. SetUp prepares the layers and the assets folder before the load, then
// picks out the objects that the reference tests compare by address. The later tests load further
// assets through the same database and rely on it returning the same pointer for the same path.
class ContentFields : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixtureLayers();
        UseAssets(FixtureAssets());
        root = AssetDatabase::Get().LoadTemplate("templates/all_fields.json");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // root and all without checking them again.
        ASSERT_NE(root, nullptr) << (AssetDatabase::Get().errors().empty() ? "" : AssetDatabase::Get().errors()[0]);
        all = root->GetComponent<AllFields>();
        ASSERT_NE(all, nullptr);
        target = root->transform().FindChild("Target")->sceneObject().GetComponent<Probe>();
        marker = &root->transform().FindChild("Marker")->sceneObject();
    }
    // Borrowed pointers into the loaded template; the fixture frees none of them.
    const SceneObject* root = nullptr;
    AllFields* all = nullptr;
    Probe* target = nullptr;
    SceneObject* marker = nullptr;
};

TEST_F(ContentFields, ScalarsVectorsRotationsColoursEnumsAndMasks) {
    EXPECT_TRUE(all->flag);
    EXPECT_EQ(all->count, 12);
    EXPECT_FLOAT_EQ(all->speed, 2.5f);
    EXPECT_EQ(all->label, "hello");
    EXPECT_EQ(all->v2, Vec2(1, 2));
    EXPECT_EQ(all->v3, Vec3(1, 2, 3));
    EXPECT_EQ(all->v4, Vec4(1, 2, 3, 4));
    const Vec3 turned = all->turn * Vec3(0, 0, 1);  // Euler degrees: 90 about y turns +z into +x
    // Compared with a tolerance because a 90 degree turn in floating point leaves a tiny remainder
    // where the exact result is 0.
    EXPECT_NEAR(turned.x, 1, 1e-5);
    EXPECT_NEAR(turned.z, 0, 1e-5);
    EXPECT_EQ(all->tint, Color(1, 0.5f, 0, 1)) << "alpha defaults to 1";
    EXPECT_EQ(all->mood, Mood::Angry);
    // 5 is 1 | 4, so exactly bits 0 and 2 are set.
    EXPECT_EQ(static_cast<uint32_t>(all->flags), 5u) << "a list of flag names is OR-ed";
    // Bits 8 and 9 give 256 | 512 = 768: a mask holds one bit per layer index, not the index
    // itself.
    EXPECT_EQ(all->mask.value, (1u << 8) | (1u << 9));
    EXPECT_EQ(all->untouched, 42) << "a field the file does not give keeps its code default";
}

TEST_F(ContentFields, ReferencesWithinTheFileAndToTemplates) {
    EXPECT_EQ(all->other.get(), &target->sceneObject());
    EXPECT_EQ(all->otherTransform.get(), &marker->transform());
    EXPECT_EQ(all->probe.get(), target);
    EXPECT_EQ(all->anyComponent.get(), target);
    // A path that is already loaded yields the same tree again, which is why comparing addresses
    // is enough here.
    const SceneObject* other = AssetDatabase::Get().LoadTemplate("templates/other.json");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(all->prefab.get(), other) << "an asset reference points at the template root";
    EXPECT_EQ(all->prefabProbe.get(), other->GetComponent<Probe>());
    // Stops the test on a wrong size, so the indexing that follows stays in range.
    ASSERT_EQ(all->many.size(), 3u);
    EXPECT_EQ(all->many[0].get(), &target->sceneObject());
    EXPECT_EQ(all->many[1].get(), marker);
    EXPECT_EQ(all->many[2].get(), nullptr) << "null is an empty reference";
    EXPECT_EQ(all->range.marker.get(), marker) << "references inside records resolve too";
}

TEST_F(ContentFields, CurvesListsRecordsEventsAndAssets) {
    EXPECT_FALSE(all->ease.empty());
    // Measured against the named preset, so the test does not depend on the formula behind the
    // curve.
    EXPECT_FLOAT_EQ(all->ease.Evaluate(0.5f), Curve::Preset("easeInOut")->Evaluate(0.5f));
    ASSERT_EQ(all->keyed.keys.size(), 2u);
    EXPECT_FLOAT_EQ(all->keyed.Evaluate(1), 10);
    EXPECT_EQ(all->counts, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(all->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(all->moods, (std::vector<Mood>{Mood::Sleepy, Mood::Calm}));
    EXPECT_FLOAT_EQ(all->range.min, -1);
    EXPECT_FLOAT_EQ(all->range.max, 5);
    ASSERT_EQ(all->ranges.size(), 2u);
    EXPECT_FLOAT_EQ(all->ranges[0].min, 1);
    EXPECT_FLOAT_EQ(all->ranges[0].max, 1) << "record fields not given keep their defaults";
    EXPECT_FLOAT_EQ(all->ranges[1].max, 7);
    ASSERT_EQ(all->onGo.authored.size(), 1u);
    // Nothing is instantiated, so the authored call runs on the template's own Probe and takes its
    // pokes from 0 to 1.
    all->onGo.Invoke();
    EXPECT_EQ(target->pokes, 1);
    ASSERT_NE(all->asset, nullptr);
    EXPECT_EQ(all->asset->label, "red");
    EXPECT_EQ(all->asset->color, Color(1, 0, 0, 1));
    EXPECT_EQ(all->asset, AssetDatabase::Get().LoadAsset<Tint>("tints/red.json")) << "assets are shared";
    ASSERT_NE(all->builtin, nullptr);
    EXPECT_EQ(all->builtin->label, "white");
}

TEST_F(ContentFields, ObjectFieldsAndTransformReplacement) {
    EXPECT_EQ(root->name, "Root");
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(root->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(root->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(root->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(marker->layer(), 8) << "layers may be numbers";
    EXPECT_FALSE(target->sceneObject().activeSelf());
    EXPECT_FALSE(root->GetComponents<Probe>()[0]->IsEnabled()) << "\"enabled\" sets a behaviour's flag";

    const SceneObject& rect = root->transform().FindChild("Rect")->sceneObject();
    auto* t = dynamic_cast<TestRect*>(&rect.transform());
    ASSERT_NE(t, nullptr) << "a component derived from Transform replaces the transform";
    EXPECT_EQ(t->size, Vec2(30, 40));
    EXPECT_EQ(t->localPosition(), Vec3(4, 5, 6));
    // The one component counted is the TestRect itself, standing in the transform's place; a
    // TestRect added beside a plain Transform would make 2.
    EXPECT_EQ(rect.components().size(), 1u) << "not added as a second component";
}

TEST_F(ContentFields, TemplatesAreBuiltOnceAndGetNoLifecycle) {
    EXPECT_EQ(AssetDatabase::Get().LoadTemplate("templates/all_fields.json"), root);
    EXPECT_TRUE(ProbeLog().empty());
    // This fixture creates no Engine, so a template can be built and queried with no scene to
    // belong to.
    EXPECT_EQ(root->scene(), nullptr);
    // The lookup goes by the authored id "marker", while FindChild in SetUp found the same object
    // by its name "Marker".
    EXPECT_EQ(AssetDatabase::Get().FindInTemplate("templates/all_fields.json", "marker"), marker);
}

}  // namespace
