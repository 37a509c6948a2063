// The physics module's per-transform table: open addressing with backward-shift erasure, where
// an erase that left a hole in a probe run would hide every later key of that run.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "engine/physics/detail/PointerMap.h"

namespace {

using engine::detail::PointerMap;

TEST(PointerMap, MatchesAStandardMapThroughInsertsErasesAndGrowth) {
    // Keys close together in memory, as objects of one scene are: their probe runs overlap.
    std::vector<int> storage(300);
    std::mt19937 rng(11);
    PointerMap<int, int> table;
    std::map<const int*, int> model;
    for (int op = 0; op < 20000; ++op) {
        const int* key = &storage[rng() % storage.size()];
        if (rng() % 3 == 0) {
            table.Erase(key);
            model.erase(key);
        } else {
            table.Get(key) += 1;
            model[key] += 1;
        }
        ASSERT_EQ(table.size(), model.size()) << "op " << op;
        if (op % 97 != 0) continue;
        for (const int& k : storage) {
            const int* found = table.Find(&k);
            auto it = model.find(&k);
            ASSERT_EQ(found != nullptr, it != model.end()) << "op " << op;
            if (found) {
                ASSERT_EQ(*found, it->second) << "op " << op;
            }
        }
    }
    EXPECT_EQ(table.Find(nullptr), nullptr);
    table.Clear();
    EXPECT_EQ(table.Find(&storage[0]), nullptr);
    EXPECT_EQ(table.Get(&storage[0]), 0) << "a key made again starts from a fresh value";
}

}  // namespace
