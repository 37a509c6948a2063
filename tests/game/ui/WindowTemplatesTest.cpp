// The shipped window layouts: they load, carry what the race flow wires to, open and close, and
// stay readable on a phone (1080 x 1920 reference).
#include <gtest/gtest.h>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"
#include "game/ui/NumberText.h"
#include "game/ui/tovra/TovraWindow.h"

namespace {

using Tovra::TovraWindow;
using Tovra::TovraWindowState;

struct Layout {
    const char* file;
    TovraWindowState initial;
    std::vector<std::string> buttons;  // ids of controls another component wires
    std::vector<std::string> sliders;
    std::vector<std::string> labels;
    std::vector<std::string> counters;
};
// Failures name the row, not the bytes of the struct.
inline void PrintTo(const Layout& l, std::ostream* out) {
    *out << l.file;
}

const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {"templates/windows/mainMenu.json",
         TovraWindowState::Opened,
         {"startButton", "settingsButton"},
         {},
         {},
         {}},
        {"templates/windows/gameplay.json", TovraWindowState::Closed, {}, {}, {}, {"coinText"}},
        {"templates/windows/progress.json",
         TovraWindowState::Closed,
         {},
         {"playerProgressSlider", "aiProgressSlider"},
         {"playerProgressPlaceText"},
         {}},
        {"templates/windows/win.json",
         TovraWindowState::Closed,
         {"nextButton"},
         {},
         {"finishWindowText"},
         {}},
        {"templates/windows/fail.json", TovraWindowState::Closed, {"restartButton"}, {}, {}, {}},
        {"templates/windows/settings.json",
         TovraWindowState::Closed,
         {},
         {"soundSlider", "musicSlider"},
         {"cameraShakeLabel"},
         {}},
    };
    return layouts;
}

class WindowTemplate : public ::testing::TestWithParam<Layout> {
protected:
    engine::Engine engine;
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Screen::SetSize(1080, 1920);
        db.SetRoot(GR_ASSETS_DIR);
        db.ClearErrors();
    }
};

TEST_P(WindowTemplate, LoadsWithItsControlsAndOpensAndCloses) {
    const Layout& l = GetParam();
    const engine::SceneObject* tmpl = db.LoadTemplate(l.file);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(db.errors(), std::vector<std::string>{});
    for (auto& id : l.buttons) {
        auto* o = db.FindInTemplate(l.file, id);
        ASSERT_NE(o, nullptr) << id;
        auto* b = o->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << id;
        EXPECT_TRUE(b->onClick.empty()) << id << ": left for the scene to wire";
    }
    for (auto& id : l.sliders) {
        auto* o = db.FindInTemplate(l.file, id);
        ASSERT_TRUE(o && o->GetComponent<engine::Slider>()) << id;
        EXPECT_TRUE(o->GetComponent<engine::Slider>()->fillRect) << id;
    }
    for (auto& id : l.labels) {
        auto* o = db.FindInTemplate(l.file, id);
        ASSERT_TRUE(o && o->GetComponent<engine::TextLabel>()) << id;
    }
    for (auto& id : l.counters) {
        auto* o = db.FindInTemplate(l.file, id);
        ASSERT_TRUE(o && o->GetComponent<NumberText>()) << id;
        EXPECT_TRUE(o->GetComponent<NumberText>()->text) << id;
        EXPECT_TRUE(o->GetComponent<NumberText>()->scaleAnimator) << id;
    }

    // A live copy under a screen canvas.
    auto* screen = engine.scene().CreateObject("Canvas");
    screen->UseTransform<engine::UiRect>();
    screen->AddComponent<engine::Canvas>();
    engine::SceneObject* copy = engine::Instantiate(*tmpl, &screen->transform());
    auto* window = copy->GetComponent<TovraWindow>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->windowAnimation());
    EXPECT_EQ(window->initialState(), l.initial);
    const float dt = 1.0f / 60;
    engine.Step(1, dt);
    EXPECT_EQ(window->state(), l.initial);

    const int frames = static_cast<int>(1.0f / window->windowAnimation()->speed / dt) + 2;
    window->Open();
    engine.Step(frames, dt);
    EXPECT_EQ(window->state(), TovraWindowState::Opened);
    EXPECT_TRUE(copy->GetComponent<engine::Canvas>()->IsEnabled());
    EXPECT_TRUE(copy->GetComponent<engine::GroupAlpha>()->blocksPointer);
    EXPECT_FLOAT_EQ(copy->GetComponent<engine::GroupAlpha>()->alpha, window->windowAnimation()->visibleAlpha);

    // Opened, it covers the screen, every label is large enough to read on a phone, and the
    // controls are big enough to hit with a thumb.
    const engine::Rect whole = dynamic_cast<engine::UiRect&>(copy->transform()).CanvasRect();
    EXPECT_NEAR(whole.width(), 1080, 1);
    EXPECT_NEAR(whole.height(), 1920, 1);
    for (auto* label : copy->GetComponentsInChildren<engine::TextLabel>()) {
        EXPECT_GE(label->fontSize, 36) << label->sceneObject().name;
        EXPECT_GE(label->color.a, 1.0f) << label->sceneObject().name;
    }
    for (auto* b : copy->GetComponentsInChildren<engine::Button>()) {
        const engine::Rect r = dynamic_cast<engine::UiRect&>(b->transform()).CanvasRect();
        EXPECT_GE(r.height(), 180) << b->sceneObject().name;
        EXPECT_GE(r.min.y, 0) << "on screen";
        EXPECT_LE(r.max().x, 1080) << "on screen";
    }

    window->Close();
    engine.Step(frames, dt);
    EXPECT_EQ(window->state(), TovraWindowState::Closed);
    EXPECT_FALSE(copy->GetComponent<engine::Canvas>()->IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Shipped, WindowTemplate, ::testing::ValuesIn(Layouts()), [](const auto& info) {
    std::string f = info.param.file;
    f = f.substr(f.rfind('/') + 1);
    return f.substr(0, f.find('.'));
});

TEST(WindowTemplateCounter, CoinCounterCountsAndPulsesInTheShippedLayout) {
    engine::Engine engine;
    engine::Log::SetEcho(false);
    auto& db = engine::AssetDatabase::Get();
    db.SetRoot(GR_ASSETS_DIR);
    const engine::SceneObject* tmpl = db.LoadTemplate("templates/windows/gameplay.json");
    ASSERT_NE(tmpl, nullptr);
    engine::SceneObject* copy = engine::Instantiate(*tmpl);
    auto* counter = copy->GetComponentInChildren<NumberText>();
    ASSERT_NE(counter, nullptr);
    auto* label = counter->sceneObject().GetComponent<engine::TextLabel>();
    EXPECT_EQ(label->text, "0");
    counter->SetValue(3);
    engine.Step(1, 1.0f / 60);
    EXPECT_EQ(label->text, "1");
    EXPECT_TRUE(counter->scaleAnimator->IsPulsing()) << "the copy's animator, not the template's";
    engine.Step(2, 1.0f / 60);
    EXPECT_EQ(label->text, "3");
}

}  // namespace
