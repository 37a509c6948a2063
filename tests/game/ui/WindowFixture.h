// A window on a canvas with two pose rectangles, driven by the headless runner at 1/8 s per
// frame: with speed 1 a full transition takes exactly 8 frames, and every time is exact in binary.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/UiRect.h"
#include "game/ui/tovra/TovraWindow.h"

namespace uitest {

using Tovra::TovraWindow;
using Tovra::TovraWindowAnimationConfig;
using Tovra::TovraWindowState;

constexpr float DT = 0.125f;
constexpr float CLOSED_Y = -1000;  // closed pose: below the screen, half size
constexpr float OPENED_Y = 0;

inline const char* Name(TovraWindowState s) {
    switch (s) {
        case TovraWindowState::Closed:
            return "Closed";
        case TovraWindowState::Opening:
            return "Opening";
        case TovraWindowState::Opened:
            return "Opened";
        case TovraWindowState::Closing:
            return "Closing";
    }
    return "?";
}

/// A pose rectangle, built outside any scene (never receives lifecycle calls).
inline std::unique_ptr<engine::SceneObject> MakePose(const char* name, float y, float scale) {
    auto o = std::make_unique<engine::SceneObject>(name);
    auto* r = o->UseTransform<engine::UiRect>();
    r->anchoredPosition = {0, y};
    r->SetLocalScale({scale, scale, 1});
    return o;
}

class WindowTest : public ::testing::Test {
protected:
    engine::Engine engine;
    std::shared_ptr<TovraWindowAnimationConfig> config = std::make_shared<TovraWindowAnimationConfig>();
    std::unique_ptr<engine::SceneObject> closedPose = MakePose("Closed Pose", CLOSED_Y, 0.5f);
    std::unique_ptr<engine::SceneObject> openedPose = MakePose("Opened Pose", OPENED_Y, 1.0f);
    std::vector<std::string> events;  // "onOpenBegin" ... as they fire, cleared by Take()
    TovraWindow* window = nullptr;
    engine::UiRect* rect = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::GroupAlpha* group = nullptr;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        config->hiddenAlpha = 0;
        config->visibleAlpha = 1;
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }

    /// Builds the window in the scene; its first frame (Start) runs on the next Step.
    TovraWindow* Build(TovraWindowState initial = TovraWindowState::Closed, const char* name = "Window") {
        auto root = std::make_unique<engine::SceneObject>(name);
        rect = root->UseTransform<engine::UiRect>();
        canvas = root->AddComponent<engine::Canvas>();
        group = root->AddComponent<engine::GroupAlpha>();
        window = root->AddComponent<TovraWindow>();
        window->closedTransform = dynamic_cast<engine::UiRect*>(&closedPose->transform());
        window->openedTransform = dynamic_cast<engine::UiRect*>(&openedPose->transform());
        window->SetInitialState(initial);
        window->SetWindowAnimation(config);
        window->onOpenBegin.AddListener([this] { Record("onOpenBegin"); });
        window->onOpenFinished.AddListener([this] { Record("onOpenFinished"); });
        window->onCloseBegin.AddListener([this] { Record("onCloseBegin"); });
        window->onCloseFinished.AddListener([this] { Record("onCloseFinished"); });
        engine.scene().Adopt(std::move(root));
        return window;
    }

    /// A built window after its first frame, standing still in `initial`.
    TovraWindow* BuildStarted(TovraWindowState initial) {
        Build(initial);
        Step();
        events.clear();
        return window;
    }

    void Step(int frames = 1) { engine.Step(frames, DT); }

    /// "<state>" plus the events fired since the last call: "Opening onOpenBegin".
    std::string Take() {
        std::string s = Name(window->state());
        for (auto& e : events) s += " " + e;
        events.clear();
        return s;
    }
    /// Take() now, then after each of `frames` frames.
    std::vector<std::string> Trace(int frames) {
        std::vector<std::string> out{Take()};
        for (int i = 0; i < frames; ++i) {
            Step();
            out.push_back(Take());
        }
        return out;
    }

    float y() const { return rect->anchoredPosition.y; }
    float scale() const { return rect->localScale().x; }

private:
    void Record(const char* e) {
        // Handlers run inside the state change: they already see the new state.
        events.push_back(std::string(e) + "@" + Name(window->state()));
    }
};

/// `n` copies of `s`.
inline std::vector<std::string> Repeat(const std::string& s, int n) {
    return std::vector<std::string>(n, s);
}
inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace uitest
