/*
 * Answers questions about a run from the global GameManager, the scene tree and the key-value
 * store. RacePhase refines RaceOutcome, so a change to the outcome strings affects both.
 */
#include "RunReport.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/services/KeyValueStore.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/race/User.h"

std::string RaceOutcome() {
    const GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->raceFinished) return "running";
    // The opponent is asked first, so if both have their win flag set the race counts as lost.
    if (gm->ai && gm->ai->win) return "lost";
    if (gm->player && gm->player->win) return "won";
    return "running";
}

std::string RacePhase(bool started) {
    const GameManager* gm = GameManager::instance.get();
    if (!gm) return "none";
    if (!gm->raceFinished) return started ? "racing" : "menu";
    const std::string outcome = RaceOutcome();
    // Finished with no winner flagged yet is what counts as the bonus phase.
    return outcome == "running" ? "bonus" : outcome;
}

uint64_t SceneHash(const engine::Scene& scene) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is folded in and then multiplied, so order matters as well as content. Poses go in
    // as raw bytes: 0.0 and -0.0 give different hashes.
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
            add(&t.localPosition(), sizeof t.localPosition());
            add(&t.localRotation(), sizeof t.localRotation());
            add(&t.localScale(), sizeof t.localScale());
            for (auto& child : o.children()) Run(*child, add);
        }
    };
    for (auto& root : scene.roots()) Walk::Run(*root, mix);
    return h;
}

nlohmann::json StoredRecord() {
    engine::KeyValueStore::Reload();  // what is on disk, not what waits for a save
    const std::string text = engine::KeyValueStore::GetString(User::STORE_KEY);
    const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
    // Text that does not parse, or is not an object, gives null without an exception.
    return record.is_object() ? record : nlohmann::json();
}
