/*
 * Lets a PlayerModel play a headless run: before each frame the scene is captured into a view, the
 * model turns that view into pointer actions, these go to the scripted input, and the model's
 * stats become the report.
 */
#include "BotPlayer.h"

#include <algorithm>
#include <vector>

#include "PlayerModel.h"
#include "ScreenView.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/HeadlessRunner.h"

namespace {

// Works on a copy, so the sort leaves the caller's list in its order. An empty list gives 0, and
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
float Median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

class Bot : public SimPlayer {
public:
    Bot(const PlayerProfile& profile, float frameTime, int seed)
        : m_model(profile, frameTime, static_cast<uint32_t>(seed)) {}

    void BeforeFrame(engine::HeadlessRunner& runner, int) override {
        m_watch.Capture(runner.scene(), m_view);
        m_model.Look(m_view, m_actions);
        engine::ScriptedInput& input = runner.input();
        for (const PointerAction& a : m_actions) switch (a.kind) {
                case PointerAction::Kind::Press: input.Press(a.at); break;
                case PointerAction::Kind::Move: input.Move(a.at); break;
                case PointerAction::Kind::Release: input.Release(a.at); break;
            }
    }

    nlohmann::json Report() const override {
        const AimStats& s = m_model.stats();
        return {{"profile", m_model.profile().name},
                {"shots", s.shots},
                {"medianHoldSeconds", Median(s.holdSeconds)},
                {"releases", s.releases},
                {"holdSeconds", s.holdSeconds},
                {"landingErrors", s.landingErrors}};
    }

private:
    PlayerModel m_model;
    ScreenWatch m_watch;
    ScreenView m_view;
    // Kept between frames to reuse its memory; Look clears it first, so no action is fed twice.
    std::vector<PointerAction> m_actions;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeBot(const PlayerProfile& profile, float frameTime, int seed) {
    return std::make_unique<Bot>(profile, frameTime, seed);
}
