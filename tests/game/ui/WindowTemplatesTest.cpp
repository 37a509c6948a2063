// The shipped window layouts: they load, carry what the race flow wires to, open and close, and
// stay readable on a phone (1080 x 1920 reference).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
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

// The screens every layout is checked on: phones from the reference to a tall one, and desktops.
constexpr std::array<std::pair<int, int>, 5> SCREENS{{{1080, 1920}, {720, 1280}, {1080, 2520}, {1920, 1080}, {960, 540}}};

// Windows as the game scene holds them: each one its own root canvas under a plain object, so
// each is scaled by its own canvas settings. Rectangles from different windows are compared in
// screen pixels.
class ShippedWindows : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    engine::SceneObject* holder = nullptr;

    void SetUp() override {
        engine::Log::SetEcho(false);
        db.SetRoot(GR_ASSETS_DIR);
    }
    void TearDown() override { engine::Screen::SetSize(1080, 1920); }

    // Opens the named windows on a screen of w x h pixels and lets their animations finish.
    std::vector<engine::SceneObject*> Open(int w, int h, std::initializer_list<const char*> files) {
        if (holder) engine::Destroy(holder);
        engine.Step(1, 1.0f / 60);
        engine::Screen::SetSize(w, h);
        holder = engine.scene().CreateObject("Windows");
        std::vector<engine::SceneObject*> out;
        for (const char* file : files) {
            const engine::SceneObject* tmpl = db.LoadTemplate(file);
            EXPECT_NE(tmpl, nullptr) << file;
            if (!tmpl) return {};
            out.push_back(engine::Instantiate(*tmpl, &holder->transform()));
            out.back()->GetComponent<TovraWindow>()->Open();
        }
        engine.Step(120, 1.0f / 60);
        return out;
    }
    static const engine::UiRect& At(const engine::SceneObject& root, const std::string& path) {
        const engine::Transform* t = root.transform().FindPath(path);
        EXPECT_NE(t, nullptr) << path;
        return dynamic_cast<const engine::UiRect&>(t ? *t : root.transform());
    }
    static bool Apart(const engine::Rect& a, const engine::Rect& b) {
        return a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y || b.max().y <= a.min.y;
    }
};

// The race HUD (progress bars and coin counter) sits at the top edge on every screen and leaves
// the middle free: a held racer's gate shows its targets about a third of the way down, so the
// HUD reaching past TOP_SHARE of the height would hide what there is to shoot. Its pieces stay on
// screen and apart.
TEST_F(ShippedWindows, RaceHudKeepsToTheTopEdgeOnPhonesAndDesktops) {
    constexpr float TOP_SHARE = 0.28f;
    for (auto [w, h] : SCREENS) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto windows = Open(w, h, {"templates/windows/progress.json", "templates/windows/gameplay.json"});
        ASSERT_EQ(windows.size(), 2u);
        const engine::Rect bars = At(*windows[0], "Progress Panel").ScreenRect();
        const engine::Rect coins = At(*windows[1], "Coin Panel").ScreenRect();
        const engine::Rect level = At(*windows[1], "Level Panel").ScreenRect();
        for (const engine::Rect& r : {bars, coins, level}) {
            EXPECT_GE(r.min.x, 0);
            EXPECT_LE(r.max().x, w);
            EXPECT_LE(r.max().y, h);
            EXPECT_GE(r.min.y, h * (1 - TOP_SHARE)) << "reaches " << (h - r.min.y) / h << " of the height down";
        }
        EXPECT_TRUE(Apart(bars, coins));
        EXPECT_TRUE(Apart(bars, level));
        EXPECT_TRUE(Apart(coins, level));
    }
}

// The rival-lead hint keeps to the bottom of the screen, below the racers, on every screen: in
// the middle it could hide the targets of the gate that holds the player.
TEST_F(ShippedWindows, TheHintKeepsToTheBottomEdgeOnPhonesAndDesktops) {
    constexpr float BOTTOM_SHARE = 0.2f;
    for (auto [w, h] : SCREENS) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto windows = Open(w, h, {"templates/windows/hint.json"});
        ASSERT_EQ(windows.size(), 1u);
        const engine::Rect hint = At(*windows[0], "Hint Panel").ScreenRect();
        EXPECT_GE(hint.min.x, 0);
        EXPECT_LE(hint.max().x, w);
        EXPECT_GE(hint.min.y, 0);
        EXPECT_LE(hint.max().y, h * BOTTOM_SHARE) << "reaches " << hint.max().y / h << " of the height up";
        const engine::Rect text = At(*windows[0], "Hint Panel/Hint Text").ScreenRect();
        EXPECT_GE(text.min.x, hint.min.x);
        EXPECT_LE(text.max().x, hint.max().x);
    }
}

// The win and fail windows are compact cards, the same on tall phones and desktops: their pieces
// (title, message, button) lie inside the card with room between them (at least MIN_GAP, so the
// message never crowds the button) and no gap wider than MAX_GAP, and the card stays on screen
// and clear of the race HUD still shown above it (the progress bars and the coin counter).
TEST_F(ShippedWindows, EndCardsAreCompactAndBelowTheHudOnPhonesAndDesktops) {
    constexpr float MIN_GAP = 30;   // canvas units
    constexpr float MAX_GAP = 100;  // canvas units
    for (const char* file : {"templates/windows/win.json", "templates/windows/fail.json"}) {
        for (auto [w, h] : SCREENS) {
            SCOPED_TRACE(std::string(file) + " at " + std::to_string(w) + "x" + std::to_string(h));
            auto windows =
                Open(w, h, {file, "templates/windows/progress.json", "templates/windows/gameplay.json"});
            ASSERT_EQ(windows.size(), 3u);
            engine::SceneObject* copy = windows[0];

            const engine::Rect card = At(*copy, "Panel").ScreenRect();
            EXPECT_GE(card.min.x, 0);
            EXPECT_GE(card.min.y, 0);
            EXPECT_LE(card.max().x, w);
            EXPECT_LE(card.max().y, h);
            EXPECT_TRUE(Apart(card, At(*windows[1], "Progress Panel").ScreenRect())) << "under the progress bars";
            EXPECT_TRUE(Apart(card, At(*windows[2], "Coin Panel").ScreenRect())) << "under the coin counter";

            // The pieces from the top down, then the gaps between them and the card's edges, in
            // the card's own units.
            const engine::Rect inCard = At(*copy, "Panel").CanvasRect();
            std::vector<std::pair<std::string, engine::Rect>> pieces;
            const engine::Transform* panel = copy->transform().FindPath("Panel");
            for (int i = 0; i < panel->childCount(); ++i) {
                engine::Transform* t = panel->GetChild(i);
                // The every-level banner (win window only) stands above the card, not in it.
                if (t->sceneObject().name == "Every Level") continue;
                pieces.emplace_back(t->sceneObject().name, dynamic_cast<engine::UiRect&>(*t).CanvasRect());
            }
            ASSERT_EQ(pieces.size(), 3u);
            if (const engine::Transform* banner = panel->FindPath("Every Level")) {
                const engine::Rect b = dynamic_cast<const engine::UiRect&>(*banner).ScreenRect();
                EXPECT_GE(b.min.x, 0);
                EXPECT_LE(b.max().x, w);
                const engine::Rect inCanvas = dynamic_cast<const engine::UiRect&>(*banner).CanvasRect();
                EXPECT_GE(inCanvas.min.y, inCard.max().y + MIN_GAP) << "above the card, with room";
                EXPECT_TRUE(Apart(b, At(*windows[1], "Progress Panel").ScreenRect())) << "under the progress bars";
                EXPECT_TRUE(Apart(b, At(*windows[2], "Coin Panel").ScreenRect())) << "under the coin counter";
                EXPECT_TRUE(Apart(b, At(*windows[2], "Level Panel").ScreenRect())) << "under the level label";
            }
            std::sort(pieces.begin(), pieces.end(),
                      [](const auto& a, const auto& b) { return a.second.max().y > b.second.max().y; });
            float above = inCard.max().y;
            for (size_t i = 0; i < pieces.size(); ++i) {
                const auto& [name, r] = pieces[i];
                EXPECT_GE(r.min.x, inCard.min.x) << name;
                EXPECT_LE(r.max().x, inCard.max().x) << name;
                EXPECT_GE(r.min.y, inCard.min.y) << name;
                EXPECT_LE(r.max().y, inCard.max().y) << name;
                for (size_t j = i + 1; j < pieces.size(); ++j)
                    EXPECT_TRUE(Apart(r, pieces[j].second)) << name << " overlaps " << pieces[j].first;
                EXPECT_LE(above - r.max().y, MAX_GAP) << "empty space above " << name;
                if (i > 0) {
                    EXPECT_GE(above - r.max().y, MIN_GAP) << name << " crowds " << pieces[i - 1].first;
                }
                above = r.min.y;
            }
            EXPECT_LE(above - inCard.min.y, MAX_GAP) << "empty space at the bottom";
        }
    }
}

}  // namespace
