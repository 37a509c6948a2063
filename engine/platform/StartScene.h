// Which scene a program starts with, and loading it through the content build list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

/// The game scene when it exists under the assets folder, else the small demo scene.
std::string DefaultScenePath();
/// Makes `path` (relative to the assets folder) scene 0 of the build list, installs the loader
/// on the engine and loads it now. False when the scene has errors (they are logged).
bool LoadStartScene(Engine& engine, const std::string& path);
/// Content errors reported since start-up (what a failed load printed).
std::vector<std::string> ContentErrors();

}  // namespace engine
