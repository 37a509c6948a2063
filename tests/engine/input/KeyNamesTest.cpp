/*
 * Checks the table of content names for KeyCode against the full range of keys, so a key added
 * without a name, or named twice, fails here.
 */
#include <gtest/gtest.h>

#include "engine/content/FieldCodec.h"
#include "engine/input/KeyCode.h"

// Authored key handlers name their keys; every key but the count marker must be nameable.
TEST(KeyNames, EveryKeyHasExactlyOneContentName) {
    const auto* names = engine::FindEnumNames(typeid(engine::KeyCode));
    ASSERT_NE(names, nullptr);
    std::vector<int> seen(engine::KEY_COUNT, 0);
    for (const auto& e : *names) {
        // The range is asserted before the value is used as an index into the counts.
        ASSERT_GE(e.value, 0);
        ASSERT_LT(e.value, engine::KEY_COUNT) << e.name;
        ++seen[static_cast<size_t>(e.value)];
    }
    for (int k = 0; k < engine::KEY_COUNT; ++k) EXPECT_EQ(seen[static_cast<size_t>(k)], 1) << "key " << k;
    auto find = [&](std::string_view n) {
        for (const auto& e : *names)
            if (e.name == n) return e.value;
        // No key has a negative value, so a missing name cannot match one.
        return int64_t{-1};
    };
    EXPECT_EQ(find("Space"), static_cast<int64_t>(engine::KeyCode::Space));
    EXPECT_EQ(find("F12"), static_cast<int64_t>(engine::KeyCode::F12));
}
