// The feed of changed transforms: what a read lists, that it says when it may be missing
// something, and that consumers reading at their own times each see every change once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/TransformChanges.h"

using namespace engine;

namespace {

std::set<Transform*> AsSet(const std::vector<Transform*>& v) {
    return {v.begin(), v.end()};
}

TEST(TransformChanges, ListsWhatConsumersDeriveFromAndSaysWhenItMayBeIncomplete) {
    Engine e;
    SceneObject* parent = e.scene().CreateObject("Parent");
    SceneObject* leaf = parent->CreateChild("Leaf");
    TransformChanges::Cursor mine;
    std::vector<Transform*> got;
    EXPECT_FALSE(TransformChanges::Read(mine, got)) << "a first read cannot know what came before";
    EXPECT_TRUE(TransformChanges::Read(mine, got));
    EXPECT_TRUE(got.empty());

    parent->transform().SetLocalPosition({1, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});   // listed once
    leaf->transform().SetLocalPosition({0, 1, 0});  // no children, nobody follows it: left out
    ASSERT_TRUE(TransformChanges::Read(mine, got));
    EXPECT_EQ(got, std::vector<Transform*>{&parent->transform()});

    leaf->transform().SetLocalPosition({0, 2, 0});
    TransformChanges::Follow(leaf->transform());  // following notes it, even written before
    SceneObject* gone = e.scene().CreateObject("Gone");
    gone->CreateChild("Child");
    gone->transform().SetLocalPosition({3, 0, 0});
    DestroyImmediate(gone);
    e.Step(1);  // the frame's end frees what was destroyed
    ASSERT_TRUE(TransformChanges::Read(mine, got));
    EXPECT_EQ(got, std::vector<Transform*>{&leaf->transform()}) << "a freed transform is left out";
    leaf->transform().SetLocalPosition({0, 3, 0});
    TransformChanges::Unfollow(leaf->transform());
    ASSERT_TRUE(TransformChanges::Read(mine, got));
    EXPECT_EQ(got, std::vector<Transform*>{&leaf->transform()}) << "written while followed";
}

// What a consumer walking a changed subtree skips: a part with nothing followed in it. The
// answer is kept, so it must change with every follow, unfollow and change of the hierarchy.
TEST(TransformChanges, FollowedBelowTracksFollowsAndTheHierarchy) {
    Engine e;
    SceneObject* root = e.scene().CreateObject("Root");
    SceneObject* arm = root->CreateChild("Arm");
    SceneObject* hand = arm->CreateChild("Hand");
    SceneObject* loose = e.scene().CreateObject("Loose");
    auto below = [](SceneObject* o) { return TransformChanges::FollowedBelow(o->transform()); };
    EXPECT_FALSE(below(root));
    EXPECT_FALSE(below(root)) << "asked again";

    TransformChanges::Follow(hand->transform());
    EXPECT_TRUE(below(root));
    EXPECT_TRUE(below(arm));
    EXPECT_FALSE(below(hand)) << "strictly below";
    TransformChanges::Unfollow(hand->transform());
    EXPECT_FALSE(below(root));

    TransformChanges::Follow(loose->transform());
    EXPECT_FALSE(below(root));
    loose->transform().SetParent(&hand->transform());
    EXPECT_TRUE(below(root)) << "a followed object moved in";
    loose->transform().SetParent(nullptr);
    EXPECT_FALSE(below(root)) << "and out again";

    SceneObject* grip = hand->CreateChild("Grip");
    EXPECT_FALSE(below(arm));
    TransformChanges::Follow(grip->transform());
    EXPECT_TRUE(below(arm)) << "a new child followed later";
    DestroyImmediate(grip);
    e.Step(1);
    EXPECT_FALSE(below(arm)) << "destroyed";
}

// The fault this feed exists against: with one shared list, a second reader took the changes
// away from the first (which then fell back to looking at everything, or missed them).
TEST(TransformChanges, TwoConsumersEachSeeEveryChangeOnce) {
    Engine e;
    SceneObject* a = e.scene().CreateObject("A");
    SceneObject* b = e.scene().CreateObject("B");
    for (SceneObject* o : {a, b}) TransformChanges::Follow(o->transform());
    TransformChanges::Cursor physics, render;
    std::vector<Transform*> got;
    TransformChanges::Read(physics, got);
    TransformChanges::Read(render, got);

    a->transform().SetLocalPosition({1, 0, 0});
    ASSERT_TRUE(TransformChanges::Read(physics, got));
    EXPECT_EQ(got, std::vector<Transform*>{&a->transform()});
    a->transform().SetLocalPosition({2, 0, 0});  // again, after one of them read it
    b->transform().SetLocalPosition({2, 0, 0});
    ASSERT_TRUE(TransformChanges::Read(render, got)) << "the other's read took nothing from this one";
    EXPECT_EQ(AsSet(got), (std::set<Transform*>{&a->transform(), &b->transform()}));
    EXPECT_EQ(got.size(), 2u) << "each once";
    ASSERT_TRUE(TransformChanges::Read(physics, got));
    EXPECT_EQ(AsSet(got), (std::set<Transform*>{&a->transform(), &b->transform()}));
    ASSERT_TRUE(TransformChanges::Read(render, got));
    EXPECT_TRUE(got.empty());

    {  // a consumer that comes and goes disturbs neither
        TransformChanges::Cursor late;
        EXPECT_FALSE(TransformChanges::Read(late, got));
        b->transform().SetLocalPosition({3, 0, 0});
    }
    ASSERT_TRUE(TransformChanges::Read(physics, got));
    EXPECT_EQ(got, std::vector<Transform*>{&b->transform()});
    ASSERT_TRUE(TransformChanges::Read(render, got));
    EXPECT_EQ(got, std::vector<Transform*>{&b->transform()});
    for (SceneObject* o : {a, b}) TransformChanges::Unfollow(o->transform());
}

// Consumers reading at unrelated times while transforms are written, destroyed and made: each
// read must list exactly what was noted since that consumer's previous read (the feed drops
// what everyone has read and moves entries noted again, so lagging readers are the hard case).
TEST(TransformChanges, ConsumersAtTheirOwnPaceMatchAModel) {
    Engine e;
    std::mt19937 rng(7);
    std::vector<SceneObject*> objects;
    auto make = [&] {
        SceneObject* o = e.scene().CreateObject("O");
        if (objects.size() % 3 == 0) o->CreateChild("Child");  // listed for its child
        else TransformChanges::Follow(o->transform());
        objects.push_back(o);
    };
    for (int i = 0; i < 12; ++i) make();
    constexpr int CONSUMERS = 3;
    std::vector<std::unique_ptr<TransformChanges::Cursor>> cursors;
    std::vector<std::set<Transform*>> expected(CONSUMERS);
    std::vector<Transform*> got;
    for (int c = 0; c < CONSUMERS; ++c) {
        cursors.push_back(std::make_unique<TransformChanges::Cursor>());
        TransformChanges::Read(*cursors.back(), got);
    }
    for (int op = 0; op < 5000; ++op) {
        const int what = int(rng() % 10);
        if (what < 6) {
            SceneObject* o = objects[rng() % objects.size()];
            o->transform().SetLocalPosition({float(op + 1), 0, 0});  // never the value it holds
            for (auto& set : expected) set.insert(&o->transform());
        } else if (what < 9) {
            const int c = what - 6;
            ASSERT_TRUE(TransformChanges::Read(*cursors[size_t(c)], got)) << "op " << op;
            ASSERT_EQ(got.size(), AsSet(got).size()) << "op " << op << ": listed twice";
            ASSERT_EQ(AsSet(got), expected[size_t(c)]) << "op " << op << ", consumer " << c;
            expected[size_t(c)].clear();
        } else {
            // One goes, one comes.
            const size_t i = rng() % objects.size();
            for (auto& set : expected) set.erase(&objects[i]->transform());
            if (TransformChanges::Followed(objects[i]->transform()))
                TransformChanges::Unfollow(objects[i]->transform());
            DestroyImmediate(objects[i]);
            objects.erase(objects.begin() + std::ptrdiff_t(i));
            e.Step(1);
            make();
            objects.back()->transform().SetLocalPosition({0, float(op + 1), 0});
            for (auto& set : expected) set.insert(&objects.back()->transform());
        }
    }
    for (SceneObject* o : objects)
        if (TransformChanges::Followed(o->transform())) TransformChanges::Unfollow(o->transform());
}

// Beyond what the feed holds, nobody gets a partial list: every consumer's next read says to
// look at everything, and the reads after that are complete again.
TEST(TransformChanges, OverflowMakesEveryConsumersNextReadIncomplete) {
    Engine e;
    TransformChanges::Cursor first, second;
    std::vector<Transform*> got;
    TransformChanges::Read(first, got);
    TransformChanges::Read(second, got);
    // Many small groups (one parent with tens of thousands of children is slow to build).
    std::vector<SceneObject*> made;
    SceneObject* group = nullptr;
    for (size_t i = 0; i <= TransformChanges::MAX_ENTRIES; ++i) {
        if (i % 256 == 0) group = e.scene().CreateObject("Group");
        made.push_back(group->CreateChild("Prop"));
        TransformChanges::Follow(made.back()->transform());
    }
    EXPECT_FALSE(TransformChanges::Read(first, got));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(TransformChanges::Read(second, got));
    made[5]->transform().SetLocalPosition({1, 0, 0});
    ASSERT_TRUE(TransformChanges::Read(first, got));
    EXPECT_EQ(got, std::vector<Transform*>{&made[5]->transform()});
    ASSERT_TRUE(TransformChanges::Read(second, got));
    EXPECT_EQ(got, std::vector<Transform*>{&made[5]->transform()});
    for (SceneObject* o : made) TransformChanges::Unfollow(o->transform());
}

}  // namespace
