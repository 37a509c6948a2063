#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {
bool Near(Vec3 a, Vec3 b, float eps = 1e-5f) { return glm::length(a - b) < eps; }

TEST(Transform, WorldPoseThroughParentsAndReparenting) {
    Engine e;
    SceneObject* p = e.scene().CreateObject("P");
    p->transform().localPosition = {1, 0, 0};
    p->transform().localRotation = Euler(0, 90, 0);
    p->transform().localScale = {2, 2, 2};
    SceneObject* c = p->CreateChild("C");
    c->transform().localPosition = {0, 0, 1};
    EXPECT_TRUE(Near(c->transform().position(), {3, 0, 0}));
    EXPECT_TRUE(Near(c->transform().forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(c->transform().lossyScale(), {2, 2, 2}));
    c->transform().SetPosition({1, 0, 4});
    EXPECT_TRUE(Near(c->transform().localPosition, {-2, 0, 0}));

    SceneObject* q = e.scene().CreateObject("Q");
    c->transform().SetParent(&q->transform(), true);
    EXPECT_TRUE(Near(c->transform().position(), {1, 0, 4}));
    EXPECT_TRUE(Near(c->transform().lossyScale(), {2, 2, 2}));
    EXPECT_EQ(p->transform().childCount(), 0);
    c->transform().SetParent(&p->transform(), false);
    EXPECT_TRUE(Near(c->transform().localPosition, {1, 0, 4})) << "local kept";
    c->transform().SetParent(nullptr);
    EXPECT_EQ(e.scene().roots().size(), 3u);
    EXPECT_TRUE(Near(c->transform().InverseTransformPoint(c->transform().TransformPoint({1, 2, 3})), {1, 2, 3}));
}

TEST(Transform, RefusesCycles) {
    Engine e;
    Log::SetEcho(false);
    SceneObject* a = e.scene().CreateObject("A");
    SceneObject* b = a->CreateChild("B");
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(b->transform().parent(), &a->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    Log::SetEcho(true);
}
}  // namespace
