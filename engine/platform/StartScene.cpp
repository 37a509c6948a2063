/*
 * Picks a start scene by looking on disk, then loads it through a build list that holds nothing
 * else, which is why index 0 below means the given path.
 */
#include "engine/platform/StartScene.h"

#include <filesystem>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneFile.h"

namespace engine {

std::string DefaultScenePath() {
    const std::filesystem::path root = AssetDatabase::Get().root();
    if (std::filesystem::exists(root / "scenes/game.json")) return "scenes/game.json";
    return "scenes/demo.json";
}

bool LoadStartScene(Engine& engine, const std::string& path) {
    SetBuildScenes({path});
    engine.SetSceneLoader(BuildSceneLoader());
    return engine.LoadSceneNow(0);
}

std::vector<std::string> ContentErrors() {
    return AssetDatabase::Get().errors();
}

}  // namespace engine
