// The racer's face: which mouth shows for what the racer is doing (a win beats a loss beats a
// stun beats aiming), the animator bools the stunned and lose poses hang on, the dizzy look
// undone when the stun ends, and the shipped racers wired up to their own face parts.
#include <string>
#include <vector>

#include "RacerFixture.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "game/characters/RacerFace.h"
#include "game/shooting/Weapon.h"

namespace racer_test {
namespace {

using Expression = RacerFace::Expression;

// The order is shared with Faced::mouths and the refs table in MakeFaced: Shown turns index i into
// the name at i, so a mouth added or moved in one place has to move in all three.
const char* const MOUTHS[] = {"Smile", "Set", "Dizzy", "Grin", "Frown"};

class RacerFaceTest : public RacerTest {
protected:
    // Plain pointers to objects that belong to the test's scene; nothing here is to be deleted.
    struct Faced {
        Character* racer;
        RacerFace* face;
        engine::SceneObject* mouths[5];
        engine::SceneObject* stars;
    };

    // Builds on MakeRacer and wires the face by hand, after the component is added. Only the left
    // brow and pupil are set, so the tests using it also run the face with its right-hand parts
    // left empty.
    Faced MakeFaced(Vec3 at, const std::string& name) {
        Faced f{};
        f.racer = MakeRacer(at, name);
        engine::SceneObject& o = f.racer->sceneObject();
        f.face = o.AddComponent<RacerFace>();
        engine::Ref<engine::SceneObject>* refs[] = {&f.face->mouthSmile, &f.face->mouthSet, &f.face->mouthDizzy,
                                                    &f.face->mouthGrin, &f.face->mouthFrown};
        for (int i = 0; i < 5; ++i) {
            f.mouths[i] = o.CreateChild(std::string("Mouth ") + MOUTHS[i]);
            *refs[i] = engine::Ref<engine::SceneObject>(f.mouths[i]);
        }
        f.stars = o.CreateChild("Stars");
        f.face->dizzyStars = engine::Ref<engine::SceneObject>(f.stars);
        engine::SceneObject* pupil = o.CreateChild("Pupil L");
        // The rest position is off the origin on purpose of the later comparison: a pupil put back
        // to zero instead of to its rest would be noticed.
        pupil->transform().SetLocalPosition({0, 0, 0.4f});
        f.face->pupilL = engine::Ref<engine::Transform>(&pupil->transform());
        engine::SceneObject* brow = o.CreateChild("Brow L");
        brow->transform().SetLocalPosition({-0.07f, 0.3f, 0.17f});
        f.face->browL = engine::Ref<engine::Transform>(&brow->transform());
        return f;
    }

    // Joins the names of all active mouths, so one string comparison checks both that the right
    // mouth shows and that no other does. Smile and Dizzy together give "Smile+Dizzy", and no
    // mouth at all gives "none".
    static std::string Shown(const Faced& f) {
        std::string shown;
        for (int i = 0; i < 5; ++i)
            if (f.mouths[i]->activeSelf()) shown += (shown.empty() ? "" : "+") + std::string(MOUTHS[i]);
        return shown.empty() ? "none" : shown;
    }
};

TEST_F(RacerFaceTest, OneMouthShowsForWhatTheRacerIsDoing) {
    // The first four flags are set on the racers, the rest is what must follow. A loss has no flag
    // of its own on the racer: it comes from win being set on the rival.
    struct Case {
        const char* what;
        bool aiming, stunned, won, rivalWon;
        const char* mouth;
        bool stunnedBool, lostBool;
    };
    // Rows with several flags set pin the priority. In the last one the racer is aiming and
    // stunned while the rival has won, and Frown with Stunned false shows that the loss also takes
    // the stun pose away.
    const Case cases[] = {
        {"running", false, false, false, false, "Smile", false, false},
        {"aiming", true, false, false, false, "Set", false, false},
        {"stunned while aiming", true, true, false, false, "Dizzy", true, false},
        {"won", false, false, true, false, "Grin", false, false},
        {"won while stunned", false, true, true, false, "Grin", false, false},
        {"the rival won", true, true, false, true, "Frown", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pairs stand 20 apart, at x = 0, 20, up to 100, with each rival 3 beside its racer.
        const float x = static_cast<float>(n++) * 20.0f;
        Faced f = MakeFaced({x, 0.5f, 0}, std::string("Racer ") + c.what);
        Faced rival = MakeFaced({x + 3, 0.5f, 0}, std::string("Rival ") + c.what);
        Steps(2);
        f.racer->aiming = c.aiming;
        // A stun is a moment in game time until which moving is disabled. Five seconds ahead keeps
        // it from running out during the two steps that follow.
        if (c.stunned) f.racer->disableMoveUntil = engine::Time::time() + 5;
        f.racer->win = c.won;
        rival.racer->win = c.rivalWon;
        Steps(2);
        EXPECT_EQ(Shown(f), c.mouth);
        EXPECT_EQ(f.stars->activeSelf(), c.stunnedBool) << "stars only while dizzy";
        EXPECT_EQ(Anim(f.racer).GetBool("Stunned"), c.stunnedBool);
        EXPECT_EQ(Anim(f.racer).GetBool("Lost"), c.lostBool);
        // The two racers' faces are their own: the winner of the last case beams.
        if (c.rivalWon) {
            EXPECT_EQ(Shown(rival), "Grin");
        }
        // A win flag stays set after its case, and another racer's win is what makes a face frown,
        // so both racers are switched off before the next pair is built.
        f.racer->sceneObject().SetActive(false);
        rival.racer->sceneObject().SetActive(false);
    }
}

TEST_F(RacerFaceTest, TheDizzyLookEndsWithTheStun) {
    Faced f = MakeFaced({0, 0.5f, 0}, "Racer");
    Steps(2);
    // The rest pose is read after two steps but before the stun, while nothing has yet made the
    // face dizzy.
    const Vec3 pupilRest = f.face->pupilL->localPosition();
    const Vec3 browRest = f.face->browL->localPosition();
    f.racer->disableMoveUntil = engine::Time::time() + 0.5f;
    Steps(10);
    // Asserted, since the check on the pupil means nothing unless ten steps still fall inside the
    // half-second stun.
    ASSERT_EQ(f.face->expression(), Expression::Dizzy);
    EXPECT_NE(f.face->pupilL->localPosition(), pupilRest) << "the pupils roll";
    // The 0.6 s count from now, ten steps into the stun, so the clock ends more than 0.1 s past
    // its end.
    RunUntil(engine::Time::time() + 0.6f);
    EXPECT_EQ(f.face->expression(), Expression::Smile);
    EXPECT_EQ(Shown(f), "Smile");
    EXPECT_FALSE(f.stars->activeSelf());
    EXPECT_FALSE(Anim(f.racer).GetBool("Stunned"));
    // Exact equality: the parts must return to the stored pose itself, with no drift left over
    // from the rolling.
    EXPECT_EQ(f.face->pupilL->localPosition(), pupilRest);
    EXPECT_EQ(f.face->browL->localPosition(), browRest);
}

TEST(RacerFaceContent, ShippedRacersAreWiredToTheirOwnFaceAndHoldTheBlaster) {
    // Log echo and layer names are not part of an Engine object, so they outlive the engines made
    // in the loop; the last two lines of the test reset them.
    engine::Log::SetEcho(false);
    engine::Layers::Reset();
    engine::Layers::SetName(GROUND_LAYER, "Ground");
    engine::Layers::SetName(CHARACTER_LAYER, "Character");
    engine::Layers::SetName(10, "Bullet");
    auto& db = engine::AssetDatabase::Get();
    for (const char* path : {"templates/racer_player.json", "templates/racer_opponent.json"}) {
        SCOPED_TRACE(path);
        // Cleared for each path, so that the message below can only quote an error from loading
        // this template.
        db.ClearErrors();
        const engine::SceneObject* tmpl = db.LoadTemplate(path);
        ASSERT_TRUE(tmpl) << (db.errors().empty() ? "" : db.errors()[0]);
        // Made inside the loop, so each racer gets an engine of its own.
        engine::Engine e;
        engine::SceneObject* racer = engine::Instantiate(*tmpl);
        const RacerFace* face = racer->GetComponent<RacerFace>();
        ASSERT_TRUE(face);
        // Climbs the parents from t and succeeds on meeting this racer's root. A null start gives
        // false, and so does a reference still pointing into the template, whose chain ends at
        // another root.
        const auto inRacer = [&](const engine::Transform* t) {
            for (; t; t = t->parent())
                if (t == &racer->transform()) return true;
            return false;
        };
        std::vector<const engine::SceneObject*> mouths;
        for (auto* m : {&face->mouthSmile, &face->mouthSet, &face->mouthDizzy, &face->mouthGrin, &face->mouthFrown}) {
            ASSERT_TRUE(m->get());
            EXPECT_TRUE(inRacer(&m->get()->transform())) << m->get()->GetName();
            // Each mouth is compared with those before it, so two fields wired to the same object
            // fail even though both are set.
            for (const engine::SceneObject* other : mouths) EXPECT_NE(other, m->get());
            mouths.push_back(m->get());
        }
        ASSERT_TRUE(face->dizzyStars.get());
        // Both sides are required here, unlike in MakeFaced.
        for (auto* t : {&face->browL, &face->browR, &face->pupilL, &face->pupilR}) {
            ASSERT_TRUE(t->get());
            EXPECT_TRUE(inRacer(t->get()));
        }
        // The gun hangs from the forearm, so it follows the elbow.
        const engine::Transform* hand = racer->transform().FindPath("Body/Arm R/Elbow R/Hand");
        ASSERT_TRUE(hand);
        // The child is looked up before it is used, so a hand without a weapon fails the check
        // instead of following a null pointer.
        EXPECT_TRUE(hand->FindChild("Weapon") && hand->FindChild("Weapon")->sceneObject().GetComponent<Weapon>());
    }
    engine::Layers::Reset();
    engine::Log::SetEcho(true);
}

}  // namespace
}  // namespace racer_test
