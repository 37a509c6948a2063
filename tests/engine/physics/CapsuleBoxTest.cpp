// The capsule-box contact: its closest points, its answers next to Bullet's own convex-convex
// algorithm on the same pairs, and bodies resting on it in the world.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/physics/detail/CapsuleBoxAlgorithm.h"

namespace {

using engine::detail::CapsuleBoxAlgorithm;
using engine::detail::CapsuleBoxFunctions;
using engine::detail::ClosestSegmentBox;

TEST(CapsuleBox, ClosestPointsOfSegmentAndBoxAreTheTrueMinimum) {
    // Random segments around a box, against a fine sampling of the segment: never farther than
    // the best sample, and the reported points really are that far apart.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-3, 3);
    const double half[3] = {1.5, 0.25, 0.8};
    auto distance2 = [&](const double p[3]) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const double q = std::clamp(p[i], -half[i], half[i]);
            sum += (p[i] - q) * (p[i] - q);
        }
        return sum;
    };
    for (int n = 0; n < 400; ++n) {
        double a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = coord(rng);
            b[i] = coord(rng);
        }
        if (n % 5 == 0) b[n % 3] = a[n % 3];  // parallel to a face: whole stretches are closest
        const auto got = ClosestSegmentBox(a, b, half);
        double sampled = HUGE_VAL;
        for (int k = 0; k <= 4000; ++k) {
            const double t = k / 4000.0;
            const double p[3] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
            sampled = std::min(sampled, distance2(p));
        }
        ASSERT_LE(got.distance2, sampled + 1e-12) << "segment " << n;
        ASSERT_GE(got.t, 0);
        ASSERT_LE(got.t, 1);
        double apart = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.onSegment[i], a[i] + got.t * (b[i] - a[i]), 1e-12);
            EXPECT_LE(std::abs(got.onBox[i]), half[i]);
            apart += (got.onSegment[i] - got.onBox[i]) * (got.onSegment[i] - got.onBox[i]);
        }
        EXPECT_NEAR(apart, got.distance2, 1e-12);
    }
}

/// Runs one contact pass over a pair through a dispatcher, Bullet's own or one with the
/// capsule-box algorithm registered.
struct Narrowphase {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<CapsuleBoxFunctions> ours;

    explicit Narrowphase(bool withOurs) {
        if (withOurs) ours = std::make_unique<CapsuleBoxFunctions>(config, dispatcher);
    }

    struct Contact {
        btVector3 normal;  ///< on the second object, towards the first
        btScalar depth;
        btVector3 onFirst, onSecond;
    };
    struct Outcome {
        bool dedicated = false;  ///< the capsule-box algorithm answered
        std::optional<Contact> contact;
    };

    Outcome Collide(const btCollisionObject& first, const btCollisionObject& second) {
        btCollisionObjectWrapper w0(nullptr, first.getCollisionShape(), &first, first.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper w1(nullptr, second.getCollisionShape(), &second, second.getWorldTransform(), -1, -1);
        btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        Outcome out;
        out.dedicated = dynamic_cast<CapsuleBoxAlgorithm*>(algorithm) != nullptr;
        btManifoldResult result(&w0, &w1);
        btDispatcherInfo info;
        algorithm->processCollision(&w0, &w1, info, &result);
        btManifoldArray manifolds;
        algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
            const btPersistentManifold* manifold = manifolds[m];
            EXPECT_EQ(manifold->getBody0(), &first);
            for (int i = 0; i < manifold->getNumContacts(); ++i) {
                const btManifoldPoint& p = manifold->getContactPoint(i);
                if (!out.contact || p.getDistance() < out.contact->depth)
                    out.contact = Contact{p.m_normalWorldOnB, p.getDistance(), p.getPositionWorldOnA(),
                                          p.getPositionWorldOnB()};
            }
        }
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
        return out;
    }
};

btQuaternion Turn(btVector3 axis, double degrees) {
    return btQuaternion(axis.normalized(), btScalar(degrees * M_PI / 180));
}

/// Turns a capsule standing along y to lie along `direction`.
btQuaternion Along(btVector3 direction) {
    return shortestArcQuat(btVector3(0, 1, 0), direction.normalized());
}

struct Point {
    double x, y, z;
    btVector3 Bt() const { return btVector3(btScalar(x), btScalar(y), btScalar(z)); }
};

struct PairPose {
    const char* name;
    Point boxHalf;
    Point boxAt;
    btQuaternion boxTurn;
    Point capsuleAt;
    btQuaternion capsuleTurn;  ///< of a capsule standing along y
    bool touching;
    bool deep = false;  ///< the cores meet: Bullet's own algorithm answers
};
void PrintTo(const PairPose& p, std::ostream* os) {
    *os << p.name;
}

// A capsule of radius 0.3 and core half height 0.5; boxes with the margin the game gives them.
constexpr double R = 0.3, H = 0.5, MARGIN = 0.005;
const btQuaternion NONE = btQuaternion::getIdentity();
const Point GROUND{2, 0.5, 2};
const double TOP = 0.5 + R + H;  // a standing capsule's centre height when it just touches

const PairPose POSES[] = {
    {"UprightOnAFaceAHairIn", GROUND, {0, 0, 0}, NONE, {0.3, TOP - 0.001, -0.7}, NONE, true},
    {"UprightFiveMillimetresIn", GROUND, {0, 0, 0}, NONE, {-1.2, TOP - 0.005, 0.4}, NONE, true},
    {"UprightSlightlyApart", GROUND, {0, 0, 0}, NONE, {0.1, TOP + 0.004, 0.2}, NONE, true},
    {"UprightFarApart", GROUND, {0, 0, 0}, NONE, {0.1, TOP + 0.5, 0.2}, NONE, false},
    {"TiltedOnAFace", GROUND, {0, 0, 0}, NONE, {0.5, 0.5 + R + H * std::cos(25 * M_PI / 180) - 0.002, 0.5},
     Turn({1, 0, 1}, 25), true},
    {"LyingAlongAFace", GROUND, {0, 0, 0}, NONE, {0, 0.5 + R - 0.001, 0}, Turn({0, 0, 1}, 90), true},
    {"LyingAlmostFlat", GROUND, {0, 0, 0}, NONE, {0.2, 0.5 + R + H * std::sin(2 * M_PI / 180) - 0.001, 0},
     Turn({0, 0, 1}, 88), true},
    {"LyingOverAnEdge", GROUND, {0, 0, 0}, NONE, {2 + 0.2, 0.5 + 0.2, 0}, Turn({1, 0, 0}, 90), true},
    // Skew to the edge: the closest point is inside a stretch of the segment, not at a bend.
    {"AskewOverAnEdge", GROUND, {0, 0, 0}, NONE, {2.205, 0.705, 0.3}, Along({0.3, -0.3, 1}), true},
    {"StandingOffACorner", GROUND, {0, 0, 0}, NONE, {2 + 0.15, 0.5 + H + 0.15, 2 + 0.15}, Turn({1, 0, -1}, 10),
     true},
    {"AgainstASideFace", GROUND, {0, 0, 0}, NONE, {2 + R - 0.002, 0, 0.3}, NONE, true},
    {"AcrossTwoBoxesLeft", {1, 0.5, 1}, {-1, 0, 0}, NONE, {0, 0.5 + R - 0.001, 0}, Turn({0, 0, 1}, 90), true},
    {"AcrossTwoBoxesRight", {1, 0.5, 1}, {1, 0, 0}, NONE, {0, 0.5 + R - 0.001, 0}, Turn({0, 0, 1}, 90), true},
    {"OnATurnedBox", GROUND, {3, -1, 2}, Turn({1, 3, 0.5}, 30), {3, -1 + 0.5 + R + H - 0.003, 2},
     Turn({1, 3, 0.5}, 30), true},
    {"CoreInsideTheBox", GROUND, {0, 0, 0}, NONE, {0.4, 0.5, 0.1}, Turn({0, 0, 1}, 15), true, true},
    {"CoreTouchingTheBoxCore", GROUND, {0, 0, 0}, NONE, {0, 0.5 - MARGIN + H, 0}, NONE, true, true},
};

class CapsuleBoxPoses : public ::testing::TestWithParam<PairPose> {};

TEST_P(CapsuleBoxPoses, AgreeWithBulletsOwnAlgorithmInEitherOrderAndForEveryAxis) {
    const PairPose& pose = GetParam();
    btBoxShape box(pose.boxHalf.Bt());
    box.setMargin(btScalar(MARGIN));
    btCapsuleShapeX capsuleX(btScalar(R), btScalar(2 * H));
    btCapsuleShape capsuleY(btScalar(R), btScalar(2 * H));
    btCapsuleShapeZ capsuleZ(btScalar(R), btScalar(2 * H));
    struct Variant {
        btCapsuleShape* shape;
        btQuaternion toUp;  ///< turns the shape's own axis onto y
    } variants[] = {{&capsuleX, Turn({0, 0, 1}, 90)}, {&capsuleY, NONE}, {&capsuleZ, Turn({1, 0, 0}, -90)}};

    Narrowphase bullet(false), ours(true);
    ASSERT_TRUE(ours.ours->registered);
    for (const Variant& v : variants) {
        btCollisionObject boxObject, capsuleObject;
        boxObject.setCollisionShape(&box);
        boxObject.setWorldTransform(btTransform(pose.boxTurn, pose.boxAt.Bt()));
        capsuleObject.setCollisionShape(v.shape);
        capsuleObject.setWorldTransform(btTransform(pose.capsuleTurn * v.toUp, pose.capsuleAt.Bt()));
        for (bool capsuleFirst : {true, false}) {
            SCOPED_TRACE(std::string("axis ") + std::to_string(v.shape->getUpAxis()) +
                         (capsuleFirst ? ", capsule first" : ", box first"));
            const btCollisionObject& first = capsuleFirst ? capsuleObject : boxObject;
            const btCollisionObject& second = capsuleFirst ? boxObject : capsuleObject;
            const auto expected = bullet.Collide(first, second);
            const auto got = ours.Collide(first, second);
            EXPECT_FALSE(expected.dedicated);
            EXPECT_TRUE(got.dedicated);
            ASSERT_EQ(expected.contact.has_value(), pose.touching);
            ASSERT_EQ(got.contact.has_value(), pose.touching);
            if (!pose.touching) continue;
            const auto& e = *expected.contact;
            const auto& g = *got.contact;
            if (pose.deep) {
                // Handed over: Bullet's answer, bit for bit.
                EXPECT_EQ(g.normal, e.normal);
                EXPECT_EQ(g.depth, e.depth);
                continue;
            }
            EXPECT_LT((g.normal - e.normal).length(), 1e-4) << "normal " << g.normal.x() << " " << g.normal.y()
                                                             << " " << g.normal.z() << " vs " << e.normal.x()
                                                             << " " << e.normal.y() << " " << e.normal.z();
            EXPECT_NEAR(g.depth, e.depth, 1e-4);
            EXPECT_NEAR(g.normal.length(), 1, 1e-6);
            // The two points are the depth apart along the normal.
            EXPECT_LT((g.onFirst - (g.onSecond + g.normal * g.depth)).length(), 1e-5);
            // The point on the box sits on its rounded surface: the margin out from its core.
            const btVector3 onBox = capsuleFirst ? g.onSecond : g.onFirst;
            const btVector3 local = btTransform(pose.boxTurn, pose.boxAt.Bt()).invXform(onBox);
            const btVector3 core = box.getHalfExtentsWithoutMargin();
            const btVector3 inCore(std::clamp(local.x(), -core.x(), core.x()), std::clamp(local.y(), -core.y(), core.y()),
                                   std::clamp(local.z(), -core.z(), core.z()));
            EXPECT_NEAR((local - inCore).length(), MARGIN, 1e-5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CapsuleBox, CapsuleBoxPoses, ::testing::ValuesIn(POSES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- In the world -------------------------------------------------------------------------

using namespace physics_test;

struct Resting {
    const char* name;
    ShapeSettings shape;
    bool withPartner;  ///< a second collider on the body (on the capsule's axis), so the capsule sits in a compound
    float restHeight;  ///< of the body's origin
};
void PrintTo(const Resting& r, std::ostream* os) {
    *os << r.name;
}

class CapsuleRest : public WorldTest, public ::testing::WithParamInterface<Resting> {};

TEST_P(CapsuleRest, ACapsuleOnABoxStaysPutForFiveSecondsAndItsContactEntersOnceAndExits) {
    const Resting& r = GetParam();
    const ColliderId ground = Static(Box({8, 1, 8}), {0, -0.5f, 0});
    const BodyId body = Body({0.3f, r.restHeight + 0.05f, -0.2f});
    const ColliderId capsule = Attach(body, r.shape);
    if (r.withPartner) {
        Vec3 along(0);
        along[r.shape.axis] = 0.2f;
        Attach(body, Sphere(0.1f), along);
    }

    int enters = 0, exits = 0;
    auto count = [&] {
        for (const ContactEvent& e : world.Step(0.02f)) {
            if (e.a != ground || e.b != capsule) continue;
            enters += e.phase == ContactPhase::Enter;
            exits += e.phase == ContactPhase::Exit;
        }
    };
    for (int i = 0; i < 50; ++i) count();  // lands and settles
    ASSERT_EQ(enters, 1);
    const Pose settled = world.GetPose(body);
    EXPECT_NEAR(settled.position.y, r.restHeight, 0.01f);
    float low = settled.position.y, high = low;
    for (int i = 0; i < 250; ++i) {
        count();
        const Pose p = world.GetPose(body);
        low = std::min(low, p.position.y);
        high = std::max(high, p.position.y);
        EXPECT_NEAR(p.position.y, settled.position.y, 1e-4f) << "step " << i;
        // Settling may creep a hair sideways before the body sleeps; it never slides off.
        EXPECT_LT(glm::length(p.position - settled.position), 1e-3f) << "step " << i;
        EXPECT_GT(std::abs(glm::dot(p.rotation, settled.rotation)), 1 - 1e-6f) << "step " << i;
    }
    EXPECT_LT(high - low, 1e-4f);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);

    // Lifted clear, the pair exits once.
    world.Teleport(body, {settled.position + Vec3(0, 1, 0), settled.rotation});
    world.SetVelocity(body, {0, 0, 0});
    for (int i = 0; i < 3; ++i) count();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 1);
}

const Resting RESTING[] = {
    {"Upright", Capsule(0.3f, 1.6f, 1), false, 0.8f},
    {"UprightInACompound", Capsule(0.3f, 1.6f, 1), true, 0.8f},
    {"LyingAlongX", Capsule(0.3f, 1.6f, 0), false, 0.3f},
    {"LyingAlongZInACompound", Capsule(0.3f, 1.6f, 2), true, 0.3f},
};

INSTANTIATE_TEST_SUITE_P(CapsuleBox, CapsuleRest, ::testing::ValuesIn(RESTING),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
