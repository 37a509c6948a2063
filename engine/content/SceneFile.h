// Scene files and the build list of scenes the game can load by index.
//
// A scene file (assets/scenes/*.json):
//     { "layers":  { "8": "Ground", "9": "Character" },     // optional: names of layers 0-31
//       "objects": [ { ...object... }, ... ] }                // the scene's root objects
// The layer table replaces every layer name (layer 0 is "Default" unless renamed) before any
// object or template is read, so `"layer": "Ground"` and layer masks resolve. Ids are unique
// per file, as in templates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

/// Builds the file's objects and adds them to the scene (Awake/OnEnable in execution order).
/// On any error nothing is added, every error is logged, and the result is false.
bool LoadSceneFile(Scene& scene, std::string_view path);

/// The scenes SceneManager::LoadScene(index) and Engine::LoadSceneNow(index) build, in order.
/// Installs the loader on the running engine (if any); later engines can use BuildSceneLoader().
void SetBuildScenes(std::vector<std::string> paths);
const std::vector<std::string>& BuildScenes();
/// A scene loader over the current build list.
Engine::SceneLoader BuildSceneLoader();

}  // namespace engine
