// Helpers over the shipped content: the game scene's layer table and level list, read straight
// from assets/scenes/game.json, and a fresh data folder for whole-scene runs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Layers.h"

namespace e2e {

namespace fs = std::filesystem;

inline fs::path AssetsRoot() {
    return fs::path(engine::AssetDatabase::Get().root());
}

inline nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(AssetsRoot() / path);
    return nlohmann::json::parse(in, nullptr, false);
}

/// Names the layers as the game scene does, so templates read on their own resolve them.
inline void ApplySceneLayers() {
    nlohmann::json scene = ReadJson("scenes/game.json");
    engine::Layers::Reset();
    if (scene.is_object() && scene.contains("layers"))
        for (auto& [key, name] : scene["layers"].items())
            engine::Layers::SetName(std::stoi(key), name.get<std::string>());
}

/// The level files GameManager.levels lists in the game scene, in order.
inline std::vector<std::string> SceneLevels() {
    std::vector<std::string> out;
    nlohmann::json scene = ReadJson("scenes/game.json");
    if (!scene.is_object()) return out;
    for (auto& object : scene["objects"])
        for (auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "GameManager")
                for (auto& level : component.value("levels", nlohmann::json::array()))
                    out.push_back(level.value("asset", ""));
    return out;
}

/// The levels' declared difficulty, beside them (not a level).
inline constexpr const char* DIFFICULTY_FILE = "difficulty.json";

/// Every level file under assets/levels/, as content paths, sorted.
inline std::vector<std::string> ShippedLevelFiles() {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(AssetsRoot() / "levels"))
        if (entry.path().extension() == ".json" && entry.path().filename() != DIFFICULTY_FILE)
            out.push_back("levels/" + entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace e2e
