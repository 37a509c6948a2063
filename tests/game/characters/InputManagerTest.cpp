// The player's drag: press begins aiming without travel, each held frame adds the pointer's
// travel in inches times real frame time and sensitivity, release fires; a disabled manager
// reads nothing and re-enabling it starts from where the pointer is. Also the screen DPI taken
// on creation and the sensitivity slider with its label.
#include <locale>
#include <string>

#include "ShooterFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/characters/InputManager.h"

namespace racer_test {
namespace {

using engine::Vec2;

constexpr float FRAME = 1.0f / 60.0f;
constexpr float DPI = 100;
const Vec2 START{500, 800};

class InputTest : public ShooterTest {
protected:
    engine::ScriptedInput pointer;
    InputManager* input = nullptr;
    Character* racer = nullptr;

    void SetUp() override {
        ShooterTest::SetUp();
        engine::InputModule::Current()->SetBackend(&pointer);
        input = engine.scene().CreateObject("InputManager")->AddComponent<InputManager>();
        input->dpi = DPI;
    }
    void TearDown() override {
        if (auto* m = engine::InputModule::Current()) m->SetBackend(nullptr);
        ShooterTest::TearDown();
    }

    /// An airborne player under control, the pointer resting at START.
    Character* Controlled() {
        racer = ArmedRacer(AIRBORNE_Y);
        input->controlledCharacter = racer;
        pointer.Move(START);
        Frame();
        return racer;
    }
    void Frame(float realDelta = FRAME) { engine.Step(1, realDelta); }
    void Frames(int n) { engine.Step(n, FRAME); }
    static Vec2 Inches(Vec2 inches) { return START + inches * DPI; }
};

TEST_F(InputTest, PressFrameBeginsAimingWithoutTravel) {
    Controlled();
    // The finger lands far from where the pointer last was: that is not a drag.
    pointer.Press(START + Vec2(400, -300));
    Frame();
    EXPECT_EQ(racer->aimInput, Vec2(0, 0));
    EXPECT_TRUE(racer->aiming);
    EXPECT_FALSE(shots->trajectoryPoints().empty()) << "the press frame is held: the preview is drawn";
    EXPECT_EQ(timeManager->expectedScale, timeManager->slowDownScale);
    EXPECT_EQ(racer->shotsFired(), 0);
}

TEST_F(InputTest, ReleaseFiresAndEndsThePreview) {
    Controlled();
    pointer.Press(START);
    pointer.Move(Inches({0.5f, 0.5f}), 1);
    pointer.Release(Inches({0.5f, 0.5f}), 2);
    Frames(3);
    EXPECT_EQ(racer->shotsFired(), 1);
    EXPECT_FALSE(racer->aiming);
    EXPECT_TRUE(racer->resetAim);
    EXPECT_TRUE(shots->trajectoryPoints().empty()) << "no Aim on the release frame";
    EXPECT_EQ(timeManager->expectedScale, timeManager->normalScale);
}

// Not held at the end of the frame: BeginAim, then Shot, and no Aim after it.
TEST_F(InputTest, PressAndReleaseInOneFrameAimsAndFiresWithoutPreview) {
    Controlled();
    pointer.Press(START);
    pointer.Release(START);
    Frame();
    EXPECT_EQ(racer->shotsFired(), 1);
    EXPECT_FALSE(racer->aiming) << "Shot came after BeginAim";
    EXPECT_TRUE(racer->resetAim);
    EXPECT_EQ(timeManager->expectedScale, timeManager->normalScale) << "normal time after the slow-down";
    EXPECT_TRUE(shots->trajectoryPoints().empty());
}

// The tap on the start control switches the input on between its press and its release: that
// release is not a shot.
TEST_F(InputTest, AReleaseWhosePressCameWhileOffFiresNothing) {
    Controlled();
    input->SetEnabled(false);
    pointer.Press(START);
    Frame();
    input->SetEnabled(true);
    pointer.Release(START);
    Frame();
    EXPECT_EQ(racer->shotsFired(), 0);
    pointer.Press(START);
    pointer.Release(START, 1);
    Frames(2);
    EXPECT_EQ(racer->shotsFired(), 1) << "the next tap fires";
}

/// Switches the input on from its own Update, ahead of the input manager's, as a control
/// does when it is clicked.
class InputSwitch : public engine::Behaviour {
public:
    InputManager* input = nullptr;
    bool pending = false;
    int ExecutionOrder() const override { return -100; }

protected:
    void Update() override {
        if (pending && input) input->SetEnabled(true);
        pending = false;
    }
};

TEST_F(InputTest, ATapInTheFrameThatSwitchesTheInputOnFiresNothing) {
    Controlled();
    auto* control = engine.scene().CreateObject("Start")->AddComponent<InputSwitch>();
    control->input = input;
    input->SetEnabled(false);
    Frame();
    control->pending = true;
    pointer.Press(START);
    pointer.Release(START);
    Frame();
    ASSERT_TRUE(input->IsEnabled());
    EXPECT_FALSE(racer->aiming);
    EXPECT_EQ(racer->shotsFired(), 0);
    pointer.Press(START);
    pointer.Release(START);
    Frame();
    EXPECT_EQ(racer->shotsFired(), 1) << "the next tap is a shot";
}

/// Switches the input on at the frame's start, after the pointer was sampled and before the
/// frame counter moves on, as a clicked control (START, NEXT LEVEL) does.
class ClickedControl : public engine::EngineModule {
public:
    explicit ClickedControl(engine::Engine&) {}
    InputManager* input = nullptr;
    bool pending = false;
    void BeginFrame() override {
        if (pending && input) input->SetEnabled(true);
        pending = false;
    }
};

// The quick click on START that puts press and release in one frame, switched on either way a
// control can do it: from the frame's start (the UI's clicks) or from an Update that runs first.
TEST_F(InputTest, AOneFrameClickThatSwitchesTheInputOnFiresNothing) {
    for (const bool fromFrameStart : {true, false}) {
        SCOPED_TRACE(fromFrameStart ? "from the frame's start" : "from an earlier Update");
        Controlled()->shotInterval = 0;
        const int fired = racer->shotsFired();
        auto& module = engine.GetModule<ClickedControl>();
        module.input = input;
        auto* behaviour = engine.scene().CreateObject("Start")->AddComponent<InputSwitch>();
        behaviour->input = input;
        input->SetEnabled(false);
        Frame();
        (fromFrameStart ? module.pending : behaviour->pending) = true;
        pointer.Press(START);
        pointer.Release(START);
        Frame();
        ASSERT_TRUE(input->IsEnabled());
        EXPECT_FALSE(racer->aiming);
        EXPECT_EQ(racer->shotsFired(), fired);
        pointer.Press(START);
        pointer.Release(START);
        Frame();
        EXPECT_EQ(racer->shotsFired(), fired + 1) << "the next one-frame tap is a shot";
    }
}

// A press made while the input was off and held after it came on: it never aimed, so it must
// neither draw the preview (nothing would clear it: its release fires nothing) nor fire.
TEST_F(InputTest, APressHeldFromBeforeTheInputCameOnDrawsNoPreviewAndFiresNothing) {
    struct Case {
        const char* name;
        bool pressInEnableFrame;  // pressed in the frame that switched the input on
    } const cases[] = {{"pressed while off", false}, {"pressed as it came on", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controlled()->shotInterval = 0;
        auto& module = engine.GetModule<ClickedControl>();
        module.input = input;
        const int fired = racer->shotsFired();
        input->SetEnabled(false);
        pointer.Press(START);
        if (c.pressInEnableFrame) module.pending = true;
        Frame();
        if (!c.pressInEnableFrame) input->SetEnabled(true);
        pointer.Move(Inches({0.5f, 0.5f}));
        Frames(5);
        ASSERT_TRUE(input->IsEnabled());
        EXPECT_TRUE(shots->trajectoryPoints().empty()) << "a press not seen drew the preview";
        EXPECT_FALSE(racer->aiming);
        EXPECT_EQ(racer->aimInput, Vec2(0, 0)) << "its drag moved the aim";
        pointer.Release(Inches({0.5f, 0.5f}));
        Frame();
        EXPECT_TRUE(shots->trajectoryPoints().empty());
        EXPECT_EQ(racer->shotsFired(), fired);
        // The next press is the player's again.
        pointer.Press(START);
        Frame();
        EXPECT_FALSE(shots->trajectoryPoints().empty());
        pointer.Release(START);
        Frame();
        EXPECT_EQ(racer->shotsFired(), fired + 1);
        EXPECT_TRUE(shots->trajectoryPoints().empty());
    }
}

// Release and a new press sampled in one frame, the new press still held: the old press fires,
// the new one aims and fires on its own release.
TEST_F(InputTest, AReleaseAndANewPressInOneFrameFireOnceEach) {
    Controlled()->shotInterval = 0;
    pointer.Press(START);
    Frame();
    pointer.Release(START);
    pointer.Press(START);
    Frame();
    EXPECT_EQ(racer->shotsFired(), 1);
    EXPECT_TRUE(racer->aiming) << "the new press aims after the old one fired";
    EXPECT_EQ(timeManager->expectedScale, timeManager->slowDownScale) << "in mid-air, in slow motion";
    EXPECT_FALSE(shots->trajectoryPoints().empty()) << "the new press draws its preview";
    pointer.Release(START);
    Frame();
    EXPECT_EQ(racer->shotsFired(), 2);
    EXPECT_TRUE(shots->trajectoryPoints().empty());
}

struct DragCase {
    const char* name;
    float frame;  // real seconds
    float timeScale;
    float sensitivity;
    Vec2 travel;  // inches
    Vec2 expected;
};
// A failure names the row.
void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

class Drag : public InputTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, MovesTheAimByTravelTimesRealFrameTimeTimesSensitivity) {
    const DragCase& p = GetParam();
    Controlled();
    input->inputSensitivy = p.sensitivity;
    racer->aimLimitX = racer->aimLimitY = {-100, 100};
    pointer.Press(START);
    Frame();
    // The time manager holds the case's scale instead of easing it back.
    timeManager->expectedScale = p.timeScale;
    engine::Time::SetTimeScale(p.timeScale);
    pointer.Move(Inches(p.travel));
    Frame(p.frame);
    EXPECT_NEAR(racer->aimInput.x, p.expected.x, 1e-6f);
    EXPECT_NEAR(racer->aimInput.y, p.expected.y, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    InputManager, Drag,
    ::testing::Values(
        DragCase{"OneInchAt60", 1.0f / 60, 1, 1, {1, 0}, {1.0f / 60, 0}},
        DragCase{"OneInchAt30", 1.0f / 30, 1, 1, {1, 0}, {1.0f / 30, 0}},
        DragCase{"SlowMotionDoesNotSlowTheAim", 1.0f / 60, 0.2f, 1, {1, 0}, {1.0f / 60, 0}},
        DragCase{"LeftAndUp", 1.0f / 60, 1, 1, {-0.5f, 2}, {-0.5f / 60, 2.0f / 60}},
        DragCase{"Sensitivity", 1.0f / 30, 1, 70, {0.25f, -0.1f}, {0.25f * 70 / 30, -0.1f * 70 / 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, HeldWithoutMovingAddsNothing) {
    Controlled();
    pointer.Press(START);
    pointer.Move(Inches({1, 1}), 1);
    Frames(2);
    const Vec2 aim = racer->aimInput;
    ASSERT_NE(aim, Vec2(0, 0));
    Frames(5);
    EXPECT_EQ(racer->aimInput, aim) << "travel is per frame, not since the press";
}

TEST_F(InputTest, DisabledManagerReadsNothing) {
    Controlled();
    input->SetEnabled(false);
    pointer.Press(START);
    pointer.Move(Inches({1, 1}), 1);
    pointer.Release(Inches({1, 1}), 2);
    Frames(3);
    EXPECT_EQ(racer->aimInput, Vec2(0, 0));
    EXPECT_FALSE(racer->aiming);
    EXPECT_FALSE(racer->resetAim);
    EXPECT_EQ(racer->shotsFired(), 0);
}

// The race manager switches the input off and on between runs; the pointer may travel anywhere
// meanwhile, and none of that is a drag: a press held through the pause aims no more (nothing
// would fire it), and the next drag counts from its own press.
TEST_F(InputTest, EnablingAfterAPauseDoesNotJump) {
    Controlled();
    pointer.Press(START);
    Frame();
    input->SetEnabled(false);
    pointer.Move(Inches({3, -2}));
    Frame();
    Frame();
    input->SetEnabled(true);
    pointer.Move(Inches({4, -2}));
    Frame();
    EXPECT_EQ(racer->aimInput, Vec2(0, 0));
    EXPECT_TRUE(shots->trajectoryPoints().empty());
    pointer.Release(Inches({4, -2}));
    pointer.Press(Inches({4, -2}), 1);
    pointer.Move(Inches({5, -2}), 2);
    Frames(3);
    EXPECT_NEAR(racer->aimInput.x, FRAME, 1e-6f) << "the next drag counts from where it was pressed";
    EXPECT_NEAR(racer->aimInput.y, 0, 1e-6f);
}

// The race is decided (or the game paused) while the player drags: the aim ends there, without a
// shot, and leaves neither the preview nor slow motion behind.
TEST_F(InputTest, SwitchedOffMidDragEndsTheAimWithoutAShot) {
    Controlled();
    pointer.Press(START);
    pointer.Move(Inches({0.5f, 0.5f}), 1);
    Frames(2);
    ASSERT_FALSE(shots->trajectoryPoints().empty());
    ASSERT_EQ(timeManager->expectedScale, timeManager->slowDownScale);
    input->SetEnabled(false);
    EXPECT_TRUE(shots->trajectoryPoints().empty());
    EXPECT_FALSE(racer->aiming);
    EXPECT_EQ(timeManager->expectedScale, timeManager->normalScale);
    pointer.Release(Inches({0.5f, 0.5f}));
    Frame();
    input->SetEnabled(true);
    Frame();
    EXPECT_EQ(racer->shotsFired(), 0);
    EXPECT_TRUE(shots->trajectoryPoints().empty());
}

// Without a racer the pointer is still followed, so the travel made meanwhile never reaches a
// racer handed over later.
TEST_F(InputTest, WithoutARacerThePointerIsStillTracked) {
    Character* c = ArmedRacer(AIRBORNE_Y);
    pointer.Move(START);
    Frame();
    pointer.Press(START);
    pointer.Move(Inches({2, 2}), 1);
    Frame();
    Frame();
    EXPECT_FALSE(c->aiming);
    input->controlledCharacter = c;
    Frame();
    EXPECT_EQ(c->aimInput, Vec2(0, 0));
    pointer.Release(Inches({2, 2}));
    Frame();
    EXPECT_EQ(c->shotsFired(), 1);
}

struct DpiCase {
    const char* name;
    float screen;
    float expected;
};
// A failure names the row.
void PrintTo(const DpiCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenDpi : public RacerTest, public ::testing::WithParamInterface<DpiCase> {
protected:
    void TearDown() override {
        engine::Screen::SetDpi(m_saved);
        RacerTest::TearDown();
    }

private:
    float m_saved = engine::Screen::dpi();
};

TEST_P(ScreenDpi, IsTakenOnCreationWhenAboveTen) {
    engine::Screen::SetDpi(GetParam().screen);
    auto* input = engine.scene().CreateObject("InputManager")->AddComponent<InputManager>();
    EXPECT_FLOAT_EQ(input->dpi, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(InputManager, ScreenDpi,
                         ::testing::Values(DpiCase{"Unknown", 0, InputManager::DEFAULT_DPI},
                                           DpiCase{"Ten", 10, InputManager::DEFAULT_DPI},
                                           DpiCase{"JustAboveTen", 10.5f, 10.5f},
                                           DpiCase{"Phone", 326, 326}),
                         [](const auto& info) { return std::string(info.param.name); });

class Sensitivity : public InputTest {
protected:
    engine::Slider* slider = nullptr;
    engine::TextLabel* label = nullptr;

    void Tuning(bool enabled) {
        slider = engine.scene().CreateObject("Slider")->AddComponent<engine::Slider>();
        slider->maxValue = 100;
        label = engine.scene().CreateObject("Label")->AddComponent<engine::TextLabel>();
        input->sensitivySlider = slider;
        input->sensitivyText = label;
        input->sensitivyAdjustEnabled = enabled;
        input->inputSensitivy = 2;
        Frame();
    }
};

TEST_F(Sensitivity, SliderStartsAtTheSensitivityAndDrivesIt) {
    Tuning(true);
    EXPECT_FLOAT_EQ(slider->value, 2);
    EXPECT_EQ(label->text, "2.00");
    struct {
        float value;
        const char* text;
    } const cases[] = {{1.5f, "1.50"}, {0.05f, "0.05"}, {0.999f, "1.00"}, {70, "70.00"}, {12.345f, "12.35"}};
    for (const auto& c : cases) {
        slider->SetValue(c.value);
        Frame();
        EXPECT_FLOAT_EQ(input->inputSensitivy, c.value);
        EXPECT_EQ(label->text, c.text) << c.value;
    }
}

TEST_F(Sensitivity, SliderIsIgnoredUnlessEnabled) {
    Tuning(false);
    EXPECT_FLOAT_EQ(slider->value, 2) << "the slider still starts at the sensitivity";
    slider->SetValue(1.5f);
    Frame();
    EXPECT_FLOAT_EQ(input->inputSensitivy, 2);
    EXPECT_EQ(label->text, "");
}

struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(Sensitivity, LabelUsesTheLocaleDecimalSeparatorWithoutGrouping) {
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    Tuning(true);
    slider->maxValue = 5000;
    slider->SetValue(1234.5f);
    Frame();
    std::locale::global(saved);
    EXPECT_EQ(label->text, "1234,50");
}

}  // namespace
}  // namespace racer_test
