/*
 * Checks the transform hierarchy through small scenes, each built in its own Engine. World poses
 * are first compared with hand-worked numbers within a tolerance, then compared bit for bit with
 * recursive reference functions that recompute everything from the local values up the parent
 * chain. The same references judge both the direct getters and the values read inside a world
 * pass, whose version number must move when a world value does and stay put otherwise. The last
 * test holds the combined pose setter to the bits of the two separate setters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {
// Absolute distance, strictly below eps, so a NaN in either vector compares as not near.
bool Near(Vec3 a, Vec3 b, float eps = 1e-5f) {
    return glm::length(a - b) < eps;
}

TEST(Transform, WorldPoseThroughParentsAndReparenting) {
    Engine e;
    SceneObject* p = e.scene().CreateObject("P");
    p->transform().SetLocalPosition({1, 0, 0});
    p->transform().SetLocalRotation(Euler(0, 90, 0));
    p->transform().SetLocalScale({2, 2, 2});
    SceneObject* c = p->CreateChild("C");
    c->transform().SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0), then
    // moved by the parent's (1, 0, 0) to (3, 0, 0).
    EXPECT_TRUE(Near(c->transform().position(), {3, 0, 0}));
    EXPECT_TRUE(Near(c->transform().forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(c->transform().lossyScale(), {2, 2, 2}));
    c->transform().SetPosition({1, 0, 4});
    // The way back: (1, 0, 4) less the parent's position is (0, 0, 4), turned back to (-4, 0, 0)
    // and halved by the scale to (-2, 0, 0).
    EXPECT_TRUE(Near(c->transform().localPosition(), {-2, 0, 0}));

    SceneObject* q = e.scene().CreateObject("Q");
    // With true the world pose is kept and the locals are recomputed. Q is unmoved, so the local
    // position becomes (1, 0, 4), the value the later reparenting with false must leave alone.
    c->transform().SetParent(&q->transform(), true);
    EXPECT_TRUE(Near(c->transform().position(), {1, 0, 4}));
    EXPECT_TRUE(Near(c->transform().lossyScale(), {2, 2, 2}));
    EXPECT_EQ(p->transform().childCount(), 0);
    c->transform().SetParent(&p->transform(), false);
    EXPECT_TRUE(Near(c->transform().localPosition(), {1, 0, 4})) << "local kept";
    c->transform().SetParent(nullptr);
    // P, Q and the detached C.
    EXPECT_EQ(e.scene().roots().size(), 3u);
    EXPECT_TRUE(
        Near(c->transform().InverseTransformPoint(c->transform().TransformPoint({1, 2, 3})), {1, 2, 3}));
}

TEST(Transform, RefusesCycles) {
    Engine e;
    // The echo setting is static and outlives this test, so it is turned back on at the end. The
    // checks between are EXPECTs, which do not return early and skip that.
    Log::SetEcho(false);
    SceneObject* a = e.scene().CreateObject("A");
    SceneObject* b = a->CreateChild("B");
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(b->transform().parent(), &a->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    Log::SetEcho(true);
}
}  // namespace

namespace {
// Stricter than ==: 0.0 and -0.0 differ, while identical NaNs match. T must be free of padding,
// whose bytes would be compared too.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

namespace {
// The world values as defined, worked out from the local values up the chain every time.
Mat4 DefinedMatrix(const Transform& t) {
    // Grouped from the root down, (A * B) * C. Float products depend on the grouping, so another
    // one could differ in the last bits and fail the exact comparisons.
    return t.parent() ? DefinedMatrix(*t.parent()) * t.localMatrix() : t.localMatrix();
}
Vec3 DefinedPosition(const Transform& t) {
    // The w of 1 lets the parent's translation apply. A root returns its local position without
    // any arithmetic.
    return t.parent() ? Vec3(DefinedMatrix(*t.parent()) * Vec4(t.localPosition(), 1.0f)) : t.localPosition();
}
Quat DefinedRotation(const Transform& t) {
    // Normalised once per level below the root; a root's rotation is returned exactly as stored.
    return t.parent() ? glm::normalize(DefinedRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}
Vec3 DefinedScale(const Transform& t) {
    // A plain product per component that ignores rotation, so it cannot express the shear a turned
    // child gets under an unevenly scaled parent.
    return t.parent() ? DefinedScale(*t.parent()) * t.localScale() : t.localScale();
}
}  // namespace

// Walks one grandchild through writes to itself, to an ancestor and to its parent link, comparing
// each state with the reference functions and each version with the one before.
TEST(Transform, WorldValuesEqualTheDefinitionsBitForBitAndVersionsFollowChanges) {
    Engine e;
    SceneObject* a = e.scene().CreateObject("A");
    SceneObject* b = a->CreateChild("B");
    SceneObject* c = b->CreateChild("C");
    SceneObject* other = e.scene().CreateObject("Other");
    a->transform().SetLocalPosition({1, 2, 3});
    a->transform().SetLocalRotation(Euler(10, 20, 30));
    b->transform().SetLocalScale({2, 1, 0.5f});
    c->transform().SetLocalPosition({0.3f, -1, 7});
    c->transform().SetLocalRotation(Euler(0, 45, 5));
    other->transform().SetLocalPosition({-4, 0, 0});
    const Transform& t = c->transform();
    // Reads outside a pass see every write at once (the kept values are checked, never trusted).
    auto expectDirect = [&](const char* when) {
        EXPECT_TRUE(SameBits(t.localToWorldMatrix(), DefinedMatrix(t))) << when;
        // The inverse is kept per world version: it must follow every change as well.
        EXPECT_TRUE(SameBits(t.worldToLocalMatrix(), glm::inverse(DefinedMatrix(t)))) << when;
        EXPECT_TRUE(SameBits(t.position(), DefinedPosition(t))) << when;
        EXPECT_TRUE(SameBits(t.rotation(), DefinedRotation(t))) << when;
        EXPECT_TRUE(SameBits(t.lossyScale(), DefinedScale(t))) << when;
    };
    auto expectSame = [&](const char* when) {
        expectDirect(when);
        // Begun after the writes and before the pass getters, so that the pass values compared
        // below belong to the current state.
        Transform::BeginWorldPass();
        EXPECT_TRUE(SameBits(t.passLocalToWorld(), DefinedMatrix(t))) << when;
        EXPECT_TRUE(SameBits(t.passPosition(), DefinedPosition(t))) << when;
        EXPECT_TRUE(SameBits(t.passRotation(), DefinedRotation(t))) << when;
        EXPECT_TRUE(SameBits(t.passLossyScale(), DefinedScale(t))) << when;
        return t.passVersion();
    };
    const uint64_t v0 = expectSame("first pass");
    // A new pass alone must not move the version.
    EXPECT_EQ(expectSame("nothing moved"), v0);
    // A write of the very same values changes nothing derived from them.
    a->transform().SetLocalPosition(a->transform().localPosition());
    c->transform().SetLocalRotation(c->transform().localRotation());
    EXPECT_EQ(expectSame("same values written"), v0);
    a->transform().SetLocalPosition(a->transform().localPosition() + Vec3(0, 1, 0));  // an ancestor moves
    // Nothing was written to c itself, so the change has to reach it from two levels up.
    const uint64_t v1 = expectSame("ancestor moved");
    EXPECT_NE(v1, v0);
    c->transform().SetLocalScale({c->transform().localScale().x, c->transform().localScale().y, 3});  // the object itself
    const uint64_t v2 = expectSame("own scale");
    EXPECT_NE(v2, v1);
    c->transform().SetParent(&other->transform(), false);  // same locals, another parent
    // The locals are untouched here, so a version that followed local writes alone would miss this
    // change.
    EXPECT_NE(expectSame("reparented"), v2);
    // Writes between reads, with no pass begun in between.
    for (int i = 0; i < 3; ++i) {
        other->transform().SetLocalRotation(Euler(5.0f * static_cast<float>(i), 0, 1));
        expectDirect("parent turned between reads");
        // The local position stored here depends on the parent's turn made just above; a stale
        // parent pose would put c in the wrong place.
        c->transform().SetPosition({static_cast<float>(i), 2, -1});
        expectDirect("set in world space between reads");
    }
}

// The physics write-back sets a body's world pose in one call: it must land exactly where the
// two separate calls land, under turned, scaled parents as at the root.
TEST(Transform, SettingPositionAndRotationTogetherEqualsSettingThemOneByOne) {
    Engine e;
    SceneObject* top = e.scene().CreateObject("Top");
    SceneObject* mid = top->CreateChild("Mid");
    top->transform().SetLocalPosition({1, -2, 3});
    top->transform().SetLocalRotation(Euler(15, -40, 70));
    mid->transform().SetLocalScale({2, 0.5f, 1.5f});
    mid->transform().SetLocalRotation(Euler(0, 33, 0));
    SceneObject* oneByOne = mid->CreateChild("One");
    SceneObject* together = mid->CreateChild("Together");
    // The root pair has no parent to convert through, so world values become the local ones
    // directly.
    SceneObject* rootOne = e.scene().CreateObject("Root One");
    SceneObject* rootTogether = e.scene().CreateObject("Root Together");
    for (int i = 0; i < 20; ++i) {
        const Vec3 p{0.37f * float(i), -1.0f + 0.11f * float(i), 5.0f - float(i)};
        const Quat q = Euler(7.0f * float(i), -3.0f * float(i), 11.0f);
        for (auto [a, b] : {std::pair{oneByOne, together}, std::pair{rootOne, rootTogether}}) {
            a->transform().SetPosition(p);
            a->transform().SetRotation(q);
            b->transform().SetPositionAndRotation(p, q);
            // The stored locals are compared, not just the world pose, since two slightly
            // different locals could still round to the same world value.
            EXPECT_TRUE(SameBits(a->transform().localPosition(), b->transform().localPosition())) << i;
            EXPECT_TRUE(SameBits(a->transform().localRotation(), b->transform().localRotation())) << i;
            Vec3 wp;
            Quat wq;
            b->transform().GetPositionAndRotation(wp, wq);
            EXPECT_TRUE(SameBits(wp, b->transform().position())) << i;
            EXPECT_TRUE(SameBits(wq, b->transform().rotation())) << i;
        }
        // Each turn adds to the last, so every round converts through a different parent pose,
        // with mid's uneven scale below it. The root pair is unaffected.
        top->transform().SetLocalRotation(top->transform().localRotation() * Euler(1, 2, 3));  // the parents move on
    }
}
