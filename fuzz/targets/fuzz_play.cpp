// A level file played in the game scene: loaded as --level-file loads it, the race started,
// 90 frames run. Whatever the level holds, the game goes on or refuses it; it never crashes.
#include "ContentFile.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/StartScene.h"
#include "engine/services/KeyValueStore.h"
#include "game/race/GameManager.h"
#include "game/race/User.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "levels/input.json";
    engine::AssetDatabase& db = fuzz::FreshDatabase(name, data, size);
    engine::KeyValueStore::Reload();
    User::ResetForTests();
    engine::Random::InitState(1);
    {
        engine::HeadlessRunner runner(engine::HeadlessRunner::Options{});
        if (!engine::LoadStartScene(runner.engine(), engine::DefaultScenePath()))
            fuzz::Violated("the shipped game scene does not load");
        const engine::SceneObject* level = db.LoadTemplate(name);
        if (!level) {
            fuzz::ExpectErrorsNaming(name, 0);
            return 0;
        }
        GameManager* gm = nullptr;
        for (GameManager* g : runner.scene().FindObjectsOfType<GameManager>()) gm = gm ? gm : g;
        if (!gm) fuzz::Violated("the game scene has no GameManager");
        gm->levels = {engine::Ref<engine::SceneObject>(const_cast<engine::SceneObject*>(level))};
        gm->forceLevel = 1;
        runner.Step(1, 1.0f / 60.0f);
        if (GameManager::instance.get()) GameManager::instance->StartGame();
        runner.Step(89, 1.0f / 60.0f);
    }
    db.Clear();
    return 0;
}
