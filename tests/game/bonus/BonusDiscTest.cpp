// The disc's set-up draws and its hit flag, and the launch of a broken disc's pieces.
#include <cmath>

#include "BonusFixture.h"
#include "engine/core/Scene.h"
#include "game/bonus/BonusDisc.h"
#include "game/bonus/BonusDiscFracturePart.h"
#include "game/world/HitListener.h"

namespace bonus_test {
namespace {

using engine::Random;

class Disc : public BonusTest {
protected:
    /// A disc with its listener on a child and a target of its own, tilted as authored.
    BonusDisc* MakeDisc(const std::string& name, float radius, Vec3 targetAt) {
        SceneObject* o = engine.scene().CreateObject(name);
        o->transform().SetRotation(engine::Euler(30, 40, 10));
        o->CreateChild("Face")->AddComponent<HitListener>();
        engine::Transform* target = &engine.scene().CreateObject(name + " Target")->transform();
        target->SetPosition(targetAt);
        auto* disc = o->AddComponent<BonusDisc>();
        // The disc draws its roll as soon as it is added, but moves its target in its first frame,
        // so radius and target can still be set here.
        disc->targetModifiactionRadius = radius;
        disc->target = target;
        return disc;
    }
    // The roll is in degrees, theta in radians, and distance in world units.
    struct Draws {
        float roll, theta, distance;
    };
};

TEST_F(Disc, RollsOnCreationThenMovesItsTargetByAngleAndDistance) {
    // Replays the draws in the order the discs make them: both rolls first, as each disc is
    // created, then angle and distance for one disc after the other in the first frame. Swapping
    // any two lines would pair the values with the wrong disc.
    Random::InitState(21);
    Draws a{}, b{};
    a.roll = Random::Range(0.0f, 359.99f);
    b.roll = Random::Range(0.0f, 359.99f);
    // The factor turns degrees into radians, so 90 becomes about 1.5708.
    a.theta = Random::Range(0.0f, 359.99f) * 0.017453292f;
    a.distance = Random::Range(0.0f, 2.0f);
    b.theta = Random::Range(0.0f, 359.99f) * 0.017453292f;
    b.distance = Random::Range(0.0f, 0.5f);

    // Rewinds the generator so that the discs receive the values drawn above.
    Random::InitState(21);
    BonusDisc* first = MakeDisc("Disc A", 2, {1, 2, 3});
    BonusDisc* second = MakeDisc("Disc B", 0.5f, {-4, 0, 9});
    Frames(1);

    for (auto [disc, draws, start] :
         {std::tuple{first, a, Vec3(1, 2, 3)}, std::tuple{second, b, Vec3(-4, 0, 9)}}) {
        SCOPED_TRACE(disc->sceneObject().name);
        EXPECT_LT(engine::Angle(disc->transform().rotation(), engine::Euler(0, 0, draws.roll)), 1e-3f)
            << "the authored tilt is replaced";
        // Sine goes to x and cosine to y, so an angle of 0 points up and 90 degrees points along
        // +x. A draw of 90 degrees and distance 1 moves (1, 2, 3) to (2, 2, 3), and z is kept.
        const Vec3 expected = start + Vec3(std::sin(draws.theta), std::cos(draws.theta), 0) * draws.distance;
        EXPECT_NEAR(engine::Distance(disc->target->position(), expected), 0, 1e-5f);
    }
    EXPECT_NE(a.roll, b.roll) << "independent draws";
}

TEST_F(Disc, ARadiusOfZeroLeavesTheTargetInPlace) {
    BonusDisc* disc = MakeDisc("Disc", 0, {1.5f, -2, 7});
    Frames(3);
    // A zero radius makes the drawn distance 0, so the offset vanishes and the position can be
    // compared exactly.
    EXPECT_EQ(disc->target->position(), Vec3(1.5f, -2, 7));
}

TEST_F(Disc, TheFirstHitOnItsListenerMarksIt) {
    BonusDisc* disc = MakeDisc("Disc", 1, {0, 0, 0});
    Frames(1);
    EXPECT_FALSE(disc->wasHit());
    // The hits go to the child's listener and not to the disc, so the flag shows that the disc
    // follows it. The second hit must not clear the flag again.
    HitListener* face = disc->sceneObject().GetComponentInChildren<HitListener>();
    face->ReceiveDirectHit(engine::Collision{});
    face->ReceiveDirectHit(engine::Collision{});
    EXPECT_TRUE(disc->wasHit());
}

struct PieceCase {
    const char* name;
    Vec3 localPosition;
    Vec3 parentEuler;
    Vec3 parentScale;
    // The test multiplies this by its breakVelocity of 3.
    Vec3 velocity;  // per unit of breakVelocity
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

class Piece : public BonusTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(Piece, FliesOutwardFromTheCentreAndForwardOnItsFirstActiveFrame) {
    const PieceCase& c = GetParam();
    SceneObject* broken = engine.scene().CreateObject("Broken Disc");
    broken->transform().SetPosition({3, 1, 20});
    broken->transform().SetLocalRotation(engine::Euler(c.parentEuler));
    broken->transform().SetLocalScale(c.parentScale);
    // Switched off before the piece is added, so the piece cannot have an active frame too early.
    broken->SetActive(false);
    SceneObject* o = broken->CreateChild("Piece");
    o->transform().SetLocalPosition(c.localPosition);
    auto* body = o->AddComponent<engine::Rigidbody>();
    // Gravity would change the velocity during the step and break the comparison to within 1e-5.
    body->useGravity = false;
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    o->AddComponent<BonusDiscFracturePart>()->breakVelocity = 3;
    Frames(2);
    EXPECT_EQ(body->velocity(), Vec3(0, 0, 0)) << "inactive pieces wait";

    broken->SetActive(true);
    Frames(1);
    EXPECT_NEAR(engine::Distance(body->velocity(), c.velocity * 3.0f), 0, 1e-5f);
}

// Each component of a unit vector that lies halfway between two axes.
const float R2 = 1 / std::sqrt(2.0f);
// The expected velocity takes the piece's offset, turned by the parent, sets its z to 1 and scales
// it to length 1. Offset (1, 0, 0) under a 90 degree roll becomes (0, 1, 0), then (0, 1, 1), then
// (0, R2, R2). Offset (0, 2, 5) becomes (0, 2, 1) with length √5, and the parent's scale of 4
// leaves no trace. At the centre just the forward part remains.
INSTANTIATE_TEST_SUITE_P(
    BonusDiscFracturePart, Piece,
    ::testing::Values(PieceCase{"OnTheRightOfTheCentre", {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {R2, 0, R2}},
                      PieceCase{"AtTheCentre", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 1}},
                      PieceCase{"UnderARolledDisc", {1, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, R2, R2}},
                      PieceCase{"ScaleIgnoredAndDepthReplaced",
                                {0, 2, 5},
                                {0, 0, 0},
                                {4, 4, 4},
                                Vec3(0, 2, 1) / std::sqrt(5.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bonus_test
