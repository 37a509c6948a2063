// The shared utilities as designers author them: component names and fields in a template file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Reflect.h"
#include "game/common/PoolInstanceAutoDestroy.h"
#include "game/common/PoolManager.h"
#include "game/common/tovra/Limit.h"
#include "game/common/tovra/PoolInstanceAutoDestroy.h"
#include "game/common/tovra/PoolManager.h"
#include "game/common/tovra/WeightedElement.h"
#include "support/TempDir.h"

namespace {

// Checks that component names and fields written in a JSON template reach the C++ objects built
// from it. Spawner exists only for this test: its Reflect binds a nested record and a list of
// records to field names. The fixture points the shared asset database at a temporary folder, Load
// writes the JSON there and loads it, and the test reads the components off the returned template.
struct Spawner : engine::Behaviour {
    Tovra::Limit startDelay{0, 1};
    std::vector<Tovra::WeightedElement<int>> choices;
    static void Reflect(engine::TypeInfo<Spawner>& t) {
        t.Field("startDelay", &Spawner::startDelay).Field("choices", &Spawner::choices);
    }
};

}  // namespace

// The string is the type name the JSON must use; it need not match the class name.
GR_REGISTER_COMPONENT_AS(Spawner, "test.common.Spawner");

namespace {

struct AuthoredUtilities : ::testing::Test {
    std::filesystem::path folder;
    std::string previousRoot;
    void SetUp() override {
        folder = test::UniqueTempDir("gr-common-content");
        std::filesystem::create_directories(folder / "templates");
        // Read before SetRoot overwrites it. The database is reached through a global accessor, so
        // a root left changed would carry over into later tests.
        previousRoot = engine::AssetDatabase::Get().root();
        engine::AssetDatabase::Get().SetRoot(folder.string());
    }
    // The root goes back first, so the database does not point at a folder that has been deleted.
    void TearDown() override {
        engine::AssetDatabase::Get().SetRoot(previousRoot);
        std::filesystem::remove_all(folder);
    }
    const engine::SceneObject* Load(const std::string& json) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadTemplate reads it.
        std::ofstream(folder / "templates/t.json") << json;
        // Drops errors from earlier loads, so the loop below reports only those of this one.
        engine::AssetDatabase::Get().ClearErrors();
        const engine::SceneObject* t = engine::AssetDatabase::Get().LoadTemplate("templates/t.json");
        // ADD_FAILURE does not stop the test, so a null template can still be returned and callers
        // must check for it.
        for (auto& e : engine::AssetDatabase::Get().errors()) ADD_FAILURE() << e;
        return t;
    }
};

// The plain and the Tovra components share their class names, so both sit on one object with
// different delays, 0.25 and 3: a mix-up of the two types would show in the values.
TEST_F(AuthoredUtilities, PoolComponentsAndRecordsReadFromATemplate) {
    const engine::SceneObject* t = Load(R"({
      "name": "Effect",
      "components": [
        {"type": "PoolInstanceAutoDestroy", "delayTime": 0.25},
        {"type": "Tovra.PoolInstanceAutoDestroy", "delayTime": 3},
        {"type": "PoolManager"},
        {"type": "Tovra.PoolManager"},
        {"type": "test.common.Spawner", "startDelay": {"min": 0.5, "max": 2},
         "choices": [{"value": 4, "weight": 1.5}, {"value": 9}]}
      ]})");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetComponent<PoolInstanceAutoDestroy>(), nullptr);
    EXPECT_FLOAT_EQ(t->GetComponent<PoolInstanceAutoDestroy>()->delayTime, 0.25f);
    ASSERT_NE(t->GetComponent<Tovra::PoolInstanceAutoDestroy>(), nullptr);
    EXPECT_FLOAT_EQ(t->GetComponent<Tovra::PoolInstanceAutoDestroy>()->delayTime, 3);
    EXPECT_NE(t->GetComponent<PoolManager>(), nullptr);
    EXPECT_NE(t->GetComponent<Tovra::PoolManager>(), nullptr);

    const Spawner* s = t->GetComponent<Spawner>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->startDelay.min, 0.5f);
    EXPECT_FLOAT_EQ(s->startDelay.max, 2);
    // Fatal on a wrong size, because the lines below index the list.
    ASSERT_EQ(s->choices.size(), 2u);
    EXPECT_EQ(s->choices[0].value, 4);
    EXPECT_FLOAT_EQ(s->choices[0].weight, 1.5f);
    EXPECT_EQ(s->choices[1].value, 9);
    EXPECT_FLOAT_EQ(s->choices[1].weight, 0) << "an element without weight keeps the code default";
}

}  // namespace
