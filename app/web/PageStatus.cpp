/*
 * Builds a JSON snapshot of the race on request from whatever the live singletons hold at that
 * moment. The one piece of state kept between calls is a started flag: a frame-start callback sets
 * it once input is live and clears it when no GameManager exists. The snapshot passes that flag to
 * RacePhase, so WatchStart has to register the callback before the phase can follow a race.
 */
#include "PageStatus.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "RunReport.h"
#include "StartControl.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/shooting/ShotManager.h"

namespace {

bool g_started = false;

}  // namespace

void WatchStart(engine::Engine& engine) {
    engine.frameStartCallbacks().push_back([] {
        const GameManager* gm = GameManager::instance.get();
        if (!gm) {
            g_started = false;  // a new scene starts on its menu
            return;
        }
        // Only ever set here, so input going dead later in the race does not undo the start.
        if (gm->inputEnabled()) g_started = true;
    });
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* gr_status() {
    // Static so the returned pointer outlives the call; the next call overwrites the text, so a
    // caller must copy it first.
    static std::string text;
    const GameManager* gm = GameManager::instance.get();
    nlohmann::json status = {
        {"phase", RacePhase(g_started)},
        {"outcome", RaceOutcome()},
        {"level", gm ? gm->currentLevelIdx + 1 : 0},
        {"progress", {{"player", gm ? gm->playerProgress : 0.0f}, {"ai", gm ? gm->aiProgress : 0.0f}}},
        {"shotsFired", gm && gm->player ? gm->player->shotsFired() : 0},
        {"arcPoints", ShotManager::instance ? ShotManager::instance->trajectoryPoints().size() : 0},
        {"screen", {engine::Screen::width(), engine::Screen::height(), engine::Screen::dpi()}},
        {"time", engine::Time::time()},
        {"frame", engine::Time::frameCount()},
    };
    // Where a tap would press the start control now (screen pixels, origin bottom-left).
    engine::Engine* e = engine::Engine::TryGet();
    // Without an engine, both "startPoint" and "buttons" are left out; with one, "buttons" is
    // present even if empty.
    if (e) {
        engine::Button* start = FindStartControl(e->scene());
        engine::Vec2 pixel{0, 0};
        if (start && PressPoint(e->GetModule<engine::UiModule>(), *start, pixel))
            status["startPoint"] = {pixel.x, pixel.y};
        // Every control a tap would reach now, by object name (the end windows' buttons).
        nlohmann::json buttons = nlohmann::json::object();
        // Buttons sharing an object name share one key, so the last one found wins.
        for (engine::Button* b : e->scene().FindObjectsOfType<engine::Button>())
            if (PressPoint(e->GetModule<engine::UiModule>(), *b, pixel))
                buttons[b->sceneObject().name] = {pixel.x, pixel.y};
        status["buttons"] = buttons;
    }
    text = status.dump();
    return text.c_str();
}
