// The game's sounds, made by the synthesiser when first asked for: the same samples on every run
// and every platform. Clips are made once per process and shared.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace SoundRecipes {

constexpr int SAMPLE_RATE = 22050;

/// The clip made by the recipe `name` ("shot", "explosion", "bomb", "wallBreak", "targetHit",
/// "doorOpen", "coin", "coinPop", "start", "win", "lose", "click", "music"); nullptr for an unknown name.
engine::ClipRef Get(std::string_view name);
/// Every recipe name.
const std::vector<std::string_view>& Names();
/// Whether the clip of recipe `name` has been made in this process.
bool IsMade(std::string_view name);

}  // namespace SoundRecipes
