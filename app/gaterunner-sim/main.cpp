// The game without a window: runs a scene for a number of frames with scripted input, writes
// screenshots and prints a one-line JSON summary. Same seed, content and options: same run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "SimOptions.h"
#include "SimPlayer.h"
#include "StartControl.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/StartScene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/race/User.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: LeakSanitizer's exit-time scan crashes now and then on the GL driver's
// worker threads; AddressSanitizer itself stays on.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

/// How the run ended as the race manager sees it: "menu" before the start, "racing", "bonus"
/// (the player reached the end first and runs on), "won" or "lost".
std::string Outcome(bool started) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return "unknown";
    if (!gm->raceFinished) return started ? "racing" : "menu";
    if (gm->ai && gm->ai->win) return "lost";
    if (gm->player && gm->player->win) return "won";
    return "bonus";
}

/// A hash of every object's name, activation and local pose, depth-first: equal for two runs
/// with the same seed, content and options (the determinism check compares it).
uint64_t SceneHash(const engine::Scene& scene) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    struct Walk {
        static void Run(const engine::SceneObject& o, const decltype(mix)& add) {
            add(o.name.data(), o.name.size());
            const bool active = o.activeSelf();
            add(&active, sizeof active);
            const engine::Transform& t = o.transform();
            add(&t.localPosition, sizeof t.localPosition);
            add(&t.localRotation, sizeof t.localRotation);
            add(&t.localScale, sizeof t.localScale);
            for (auto& child : o.children()) Run(*child, add);
        }
    };
    for (auto& root : scene.roots()) Walk::Run(*root, mix);
    return h;
}

std::string ShotPath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return (std::filesystem::path(dir) / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions o;
    std::string error;
    if (!ParseSimOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "gaterunner-sim: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::puts(SimHelpText());
        return 0;
    }
    if (o.demo) {
        o.start = true;
        if (!o.framesGiven) o.frames = 3600;
        if (!o.shotEveryGiven) o.shotEvery = 120;
    }
    std::unique_ptr<SimPlayer> player = MakeSimPlayer(o.player);
    if (!player) {
        engine::Log::Warning("The player '" + o.player + "' is not available yet; the player stays idle");
        player = MakeSimPlayer("idle");
    }

    const bool shots = !o.shotsDir.empty();
    if (shots) {
        std::error_code ec;
        std::filesystem::create_directories(o.shotsDir, ec);
        if (ec) {
            std::fprintf(stderr, "gaterunner-sim: cannot create %s: %s\n", o.shotsDir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }

    engine::HeadlessRunner::Options ro;
    ro.width = o.width;
    ro.height = o.height;
    ro.render = shots;
    engine::HeadlessRunner runner(ro);
    // Screenshots are for people: smooth edges are worth the slower frames here.
    if (shots && runner.rendering()) engine::Renderer::Get().SetOffscreenSamples(4);
    engine::Random::InitState(o.seed);

    const std::string scene = o.scene.empty() ? engine::DefaultScenePath() : o.scene;
    if (!engine::LoadStartScene(runner.engine(), scene)) {
        std::fprintf(stderr, "gaterunner-sim: the scene %s could not be loaded:\n", scene.c_str());
        for (const std::string& e : engine::ContentErrors()) std::fprintf(stderr, "  %s\n", e.c_str());
        nlohmann::json summary = {{"scene", scene}, {"frames", 0}, {"outcome", "content-error"}};
        std::puts(summary.dump().c_str());
        return 1;
    }

    int shotsWritten = 0;
    bool started = false;
    engine::UiModule& ui = runner.engine().GetModule<engine::UiModule>();
    // The demo ends two seconds after the race is decided, so its last picture shows the window.
    int endsAt = o.frames;
    for (int frame = 1; frame <= endsAt; ++frame) {
        player->BeforeFrame(runner);
        runner.Step(1, o.dt);
        if (o.start && !started) {
            // Pressed and released on the following frames, as a tap on the phone would be.
            engine::Vec2 pixel;
            if (engine::Button* b = FindStartControl(runner.scene()); b && PressPoint(ui, *b, pixel)) {
                runner.input().Tap(pixel, 1);
                started = true;
                engine::Log::Info("Pressed the start control '" + b->sceneObject().name + "'");
            }
        }
        if (o.demo && endsAt == o.frames) {
            const std::string now = Outcome(started);
            if (now == "won" || now == "lost") endsAt = std::min(o.frames, frame + 120);
        }
        if (shots && (frame % o.shotEvery == 0 || frame == endsAt || (o.demo && frame == 1)) &&
            runner.rendering())
            if (runner.Screenshot(ShotPath(o.shotsDir, frame))) ++shotsWritten;
    }
    if (shots && !runner.rendering())
        engine::Log::Warning("No screenshots: headless rendering is not available");

    nlohmann::json summary = {{"scene", scene},
                              {"frames", runner.framesRun()},
                              {"seconds", engine::Time::time()},
                              {"seed", o.seed},
                              {"player", o.player},
                              {"started", started},
                              {"outcome", Outcome(started)},
                              {"shots", shotsWritten},
                              {"stateHash", std::to_string(SceneHash(runner.scene()))}};
    if (GameManager* gm = GameManager::instance.get()) {
        summary["level"] = gm->currentLevelIdx;
        summary["pickedUpCoins"] = gm->pickedUpCoins;
        summary["record"] = {{"coins", User::instance().coins},
                             {"currentLevel", User::instance().currentLevel}};
    }
    if (shots) summary["shotsDir"] = o.shotsDir;
    std::puts(summary.dump().c_str());
    return 0;
}
