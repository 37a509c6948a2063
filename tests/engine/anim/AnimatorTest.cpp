// The animator's parameters (defaults, kinds, triggers) and how its controller picks, fades
// between and holds states.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TransformChanges.h"

using namespace engine;

namespace {

constexpr float EPS = 1e-5f;

// A clip that holds the "Arm" child at one height.
std::shared_ptr<AnimationClip> Hold(const char* name, float armY, float length = 1, bool loop = true) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    ClipTrack t;
    t.path = "Arm";
    // Both keys hold the same height, so the arm's y tells which clip is posing it, whatever the
    // time.
    t.position = {{0, {0, armY, 0}}, {length, {0, armY, 0}}};
    c->tracks = {t};
    return c;
}

AnimatorCondition When(const char* p, ConditionMode m, float threshold = 0) {
    return {p, m, threshold};
}

// States in priority order, as a racer's controller lists them.
std::shared_ptr<AnimatorController> RacerLike() {
    auto c = std::make_shared<AnimatorController>();
    // With no fade a new state's pose shows in full in the step that enters it, so tests can
    // compare exact heights after one step.
    c->defaultFade = 0;
    c->parameters = {{"State", AnimatorParameterType::Int, 0},
                     {"Run Speed", AnimatorParameterType::Float, 1},
                     {"Aiming", AnimatorParameterType::Bool, 1},
                     {"Win", AnimatorParameterType::Trigger, 0},
                     {"Shot", AnimatorParameterType::Trigger, 0}};
    // The -1 leaves the fade time to defaultFade, which the crossfade test relies on. Cheer stands
    // first, so its trigger wins whatever the value of State.
    AnimatorState cheer{"Cheer", Hold("cheer", 100), 1, "", -1, false, {When("Win", ConditionMode::If)}};
    // Shot must come before Aim: both need State 3, and the first match wins, so behind Aim it
    // could not be reached. Its true flag holds the state until the clip ends, although its
    // trigger is used up on entry.
    AnimatorState shot{"Shot",
                       Hold("shot", 30, 0.5f, false),
                       1,
                       "",
                       -1,
                       true,
                       {When("State", ConditionMode::Equals, 3), When("Shot", ConditionMode::If)}};
    AnimatorState aim{"Aim", Hold("aim", 3), 1, "", -1, false, {When("State", ConditionMode::Equals, 3)}};
    AnimatorState air{"Air", Hold("air", 2), 1, "", -1, false, {When("State", ConditionMode::Equals, 2)}};
    AnimatorState run{
        "Run", Hold("run", 1), 1, "Run Speed", -1, false, {When("State", ConditionMode::Equals, 1)}};
    // Without conditions this state matches at all times, so it has to be last or it would hide
    // those after it.
    AnimatorState idle{"Idle", nullptr, 1, "", -1, false, {}};  // no clip: the rest pose
    c->states = {cheer, shot, aim, air, run, idle};
    return c;
}

struct AnimatorFixture : ::testing::Test {
    Engine e;
    SceneObject* racer = e.scene().CreateObject("Racer");
    SceneObject* arm = racer->CreateChild("Arm");
    Animator* animator = nullptr;
    void SetUp() override {
        Log::SetEcho(false);
        // Lines left by an earlier test could otherwise satisfy Log::Contains.
        Log::Clear();
        // -7 differs from the height in every clip of RacerLike, so a return to the rest pose can
        // be recognised.
        arm->transform().SetLocalPosition({0, -7, 0});  // the rest pose
        animator = racer->AddComponent<Animator>();
    }
    void TearDown() override { Log::SetEcho(true); }
    float ArmY() const { return arm->transform().localPosition().y; }
};

TEST_F(AnimatorFixture, NeverSetParametersReadTheirDefaults) {
    EXPECT_EQ(animator->GetInteger("State"), 0) << "no controller: zero";
    EXPECT_EQ(animator->GetFloat("Aim X"), 0);
    EXPECT_FALSE(animator->GetBool("Opened"));
    EXPECT_FALSE(animator->HasParameter("State"));

    animator->controller = RacerLike();
    EXPECT_TRUE(animator->HasParameter("Run Speed"));
    EXPECT_EQ(animator->GetFloat("Run Speed"), 1) << "the controller's declared default";
    EXPECT_TRUE(animator->GetBool("Aiming"));
    EXPECT_FALSE(animator->GetBool("Win"));
    EXPECT_EQ(animator->GetInteger("Undeclared"), 0);

    animator->SetInteger("State", 4);
    animator->SetFloat("Run Speed", 2.5f);
    animator->SetBool("Aiming", false);
    animator->SetFloat("Aim X", -0.5f);  // undeclared: created on first set
    EXPECT_EQ(animator->GetInteger("State"), 4);
    EXPECT_EQ(animator->GetFloat("Run Speed"), 2.5f);
    EXPECT_FALSE(animator->GetBool("Aiming"));
    EXPECT_EQ(animator->GetFloat("Aim X"), -0.5f);
}

TEST_F(AnimatorFixture, SettingADeclaredParameterAsAnotherKindIsIgnoredWithAWarning) {
    animator->controller = RacerLike();
    // A converted value would read 2; the 0 shows that the call changed nothing.
    animator->SetFloat("State", 2.5f);
    EXPECT_EQ(animator->GetInteger("State"), 0);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Animator on 'Racer': parameter 'State' is int, not float"));
    // For an undeclared parameter the first set fixes the kind, so the later float is ignored too.
    animator->SetInteger("Aim X", 1);  // created as an int
    animator->SetFloat("Aim X", 0.5f);
    EXPECT_EQ(animator->GetInteger("Aim X"), 1);
}

TEST_F(AnimatorFixture, ControllerPicksTheFirstStateWhoseConditionsHold) {
    animator->controller = RacerLike();
    struct Case {
        int state;
        const char* expected;
        float armY;
    };
    // 0, 4 and 100 match no condition on State and fall through to Idle. The first of them follows
    // Aim, so the arm has to come back from 3 to -7.
    const Case cases[] = {{1, "Run", 1},   {2, "Air", 2},   {3, "Aim", 3},
                          {0, "Idle", -7}, {4, "Idle", -7}, {100, "Idle", -7}};
    for (const Case& c : cases) {
        animator->SetInteger("State", c.state);
        e.Step(1, 0.1f);
        EXPECT_EQ(animator->currentStateName(), c.expected) << "State " << c.state;
        EXPECT_NEAR(ArmY(), c.armY, EPS) << "State " << c.state << ": the state's clip poses the arm";
    }
}

TEST_F(AnimatorFixture, TriggerStaysSetUntilATransitionConsumesIt) {
    animator->controller = RacerLike();
    animator->SetInteger("State", 1);
    animator->SetTrigger("Shot");  // only the aiming state reacts to it
    e.Step(3, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_TRUE(animator->GetBool("Shot")) << "not consumed while no state took it";

    animator->SetInteger("State", 3);
    e.Step(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Shot");
    EXPECT_FALSE(animator->GetBool("Shot")) << "consumed by entering the state that tests it";
    // Shot was entered at time 0. Three steps bring it to 0.3 s, short of its 0.5 s; the next two
    // reach the end, and with State still 3 Aim is the next match.
    e.Step(3, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Shot") << "a held one-shot plays to its end (0.5 s)";
    e.Step(2, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Aim") << "then the trigger is gone and aiming resumes";

    // Win would lead to Cheer, which outranks Aim, so staying in Aim proves the reset.
    animator->SetTrigger("Win");
    animator->ResetTrigger("Win");
    e.Step(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Aim") << "a reset trigger fires nothing";
}

TEST_F(AnimatorFixture, SettingTheTriggerAgainRestartsTheStateThatConsumedIt) {
    animator->controller = RacerLike();
    animator->SetTrigger("Win");
    // The first step enters Cheer at time 0 and four more advance it to 0.4 s. It keeps playing
    // although its spent trigger no longer matches; without a restart the next step would bring it
    // to 0.5 s.
    e.Step(5, 0.1f);
    EXPECT_NEAR(animator->stateTime(), 0.4f, EPS);
    animator->SetTrigger("Win");
    e.Step(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Cheer");
    EXPECT_NEAR(animator->stateTime(), 0, EPS);
    EXPECT_FALSE(animator->GetBool("Win"));
}

TEST_F(AnimatorFixture, CrossfadesFromTheCurrentPoseAndBackToTheRestPose) {
    auto c = RacerLike();
    c->defaultFade = 0.4f;
    animator->controller = c;
    e.Step(1, 0.1f);  // the first state shows at once
    EXPECT_NEAR(ArmY(), -7, EPS);
    animator->SetInteger("State", 3);  // aim: arm at 3
    e.Step(1, 0.1f);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_NEAR(ArmY(), -7, EPS) << "the fade starts from the current pose";
    // Two steps are 0.2 s of 0.4 s, so the arm has covered half of the 10 units from -7 to 3 and
    // stands at -2.
    e.Step(2, 0.1f);
    EXPECT_NEAR(ArmY(), -2, EPS) << "half-way after 0.2 of 0.4 s";
    // Changing the goal in mid-fade takes the blended -2 as the new start; starting from Aim's 3
    // would make the arm jump. Four more steps then cover the 0.4 s.
    animator->SetInteger("State", 0);  // idle has no clip: back to the rest pose
    e.Step(1, 0.1f);
    EXPECT_NEAR(ArmY(), -2, EPS) << "a new fade starts where the old one was";
    e.Step(4, 0.1f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(ArmY(), -7, EPS);
}

TEST_F(AnimatorFixture, SpeedParameterAndGameTimeDrivePlayback) {
    animator->controller = RacerLike();
    animator->SetInteger("State", 1);
    animator->SetFloat("Run Speed", 2);
    e.Step(1, 0.1f);  // enters Run at time 0
    // Three steps at Run Speed 2 give 3 * 0.1 * 2 = 0.6 s. The animator's own speed then
    // multiplies in, so the last two steps add 2 * 0.1 * 2 * 0.5 = 0.2 s.
    e.Step(3, 0.1f);
    EXPECT_NEAR(animator->stateTime(), 0.6f, 1e-4f);
    animator->speed = 0.5f;
    e.Step(2, 0.1f);
    EXPECT_NEAR(animator->stateTime(), 0.8f, 1e-4f);
}

}  // namespace

namespace {

// A racer's aim turns its arm on top of whatever the state poses, by the aim's amount, and
// leaves it alone at zero.
TEST_F(AnimatorFixture, BendsTurnADescendantOnTopOfTheStatePoseByTheirParameter) {
    auto c = RacerLike();
    c->parameters.push_back({"Aim X", AnimatorParameterType::Float, 0});
    // A bend is a parameter, a path and the turn at parameter value 1, so 0.5 gives 20 of the 40
    // degrees about y.
    c->bends = {{"Aim X", "Arm", {0, 40, 0}}};
    animator->controller = c;
    // A rest turn about another axis than the bend's makes the order of multiplication count: the
    // bend goes on the left, so it turns about the parent's axes, not the arm's own.
    const Quat rest = Euler(10, 0, 0);
    arm->transform().SetLocalRotation(rest);
    e.Step(1, 1.0f / 60);
    EXPECT_LT(Angle(arm->transform().localRotation(), rest), 1e-3f) << "no aim: the pose as the state has it";

    animator->SetFloat("Aim X", 0.5f);
    e.Step(1, 1.0f / 60);
    EXPECT_LT(Angle(arm->transform().localRotation(), Euler(0, 20, 0) * rest), 1e-3f);
    EXPECT_NEAR(ArmY(), -7, EPS) << "the state's pose of other properties is untouched";

    // The bend must be applied to the state's pose anew in each step; added to the previous
    // result, the 20 degrees would remain here.
    animator->SetFloat("Aim X", 0);
    e.Step(1, 1.0f / 60);
    EXPECT_LT(Angle(arm->transform().localRotation(), rest), 1e-3f) << "a bend does not accumulate";
}

}  // namespace

namespace {

// A clip that holds the arm with a single key: the pose that stays the same frame after frame.
std::shared_ptr<AnimationClip> OneKey(const char* name, float armY) {
    auto c = Hold(name, armY);
    c->tracks[0].position.resize(1);
    return c;
}

// The parameters and the held poses are worked out once and kept: a parameter first set
// after the controller was bound, a state entered again, a bone moved by other code or an
// aim held at another amount must still show as they would if everything were read afresh.
TEST_F(AnimatorFixture, KeptLookupsAndPosesFollowWhatChanged) {
    auto c = std::make_shared<AnimatorController>();
    c->defaultFade = 0;
    // "Open" is not declared: it exists only once something sets it.
    c->states = {{"Open", OneKey("open", 5), 1, "", -1, false, {When("Open", ConditionMode::If)}},
                 {"Shut", OneKey("shut", 9), 1, "", -1, false, {}}};
    c->bends = {{"Aim", "Arm", {0, 40, 0}}};
    animator->controller = c;
    e.Step(2, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Shut");
    EXPECT_NEAR(ArmY(), 9, EPS);

    animator->SetBool("Open", true);
    e.Step(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Open") << "a parameter first set after binding is read";
    EXPECT_NEAR(ArmY(), 5, EPS);
    animator->SetBool("Open", false);
    e.Step(1, 0.1f);
    EXPECT_NEAR(ArmY(), 9, EPS) << "back in a state left before: its pose, not a kept one";
    animator->SetBool("Open", true);
    e.Step(1, 0.1f);
    EXPECT_NEAR(ArmY(), 5, EPS);

    arm->transform().SetLocalPosition({1, 2, 3});
    e.Step(1, 0.1f);
    EXPECT_NEAR(ArmY(), 5, EPS) << "a held pose is put back over a move by other code";
    EXPECT_NEAR(arm->transform().localPosition().x, 0, EPS);

    const Quat rest = arm->transform().localRotation();
    for (float aim : {0.5f, 0.5f, 0.25f}) {
        animator->SetFloat("Aim", aim);
        e.Step(1, 0.1f);
        EXPECT_LT(Angle(arm->transform().localRotation(), Euler(0, 40 * aim, 0) * rest), 1e-3f)
            << "aim " << aim;
    }

    // Another controller, the old one gone: what is set before the new one is bound counts.
    c.reset();
    animator->controller = RacerLike();
    animator->SetInteger("State", 2);
    e.Step(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Air");
    animator->SetTrigger("Win");
    e.Step(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Cheer");
}

// A bone the animator holds still is not reported as moved, so what follows the changes of
// transforms (the physics sync) has nothing to redo for it; one it moves is.
TEST_F(AnimatorFixture, AHeldPoseIsNotReportedAsMoved) {
    auto c = RacerLike();
    c->states[4].clip = OneKey("run", 4);
    animator->controller = c;
    TransformChanges::Follow(arm->transform());
    TransformChanges::Cursor cursor;
    std::vector<Transform*> changed;
    auto armChanged = [&] {
        EXPECT_TRUE(TransformChanges::Read(cursor, changed)) << "the feed lost nothing";
        return std::find(changed.begin(), changed.end(), &arm->transform()) != changed.end();
    };
    e.Step(1, 0.1f);
    TransformChanges::Read(cursor, changed);  // a cursor's first read covers everything

    animator->SetInteger("State", 1);  // run: the arm moves to 4 and stays there
    e.Step(1, 0.1f);
    EXPECT_TRUE(armChanged());
    e.Step(3, 0.1f);
    EXPECT_FALSE(armChanged()) << "held at 4";
    animator->SetInteger("State", 2);  // air: moves again
    e.Step(1, 0.1f);
    EXPECT_TRUE(armChanged());
    TransformChanges::Unfollow(arm->transform());
}

}  // namespace
