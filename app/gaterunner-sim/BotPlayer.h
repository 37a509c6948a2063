// The player models as players of a headless run: each frame the screen is looked at
// (ScreenView) and the model's finger is fed to the scripted pointer.
#pragma once

#include <memory>

#include "PlayerProfiles.h"
#include "SimPlayer.h"

/// `frameTime`: the real time of one frame of the run; `seed`: the run's seed (the model draws
/// from a generator of its own seeded by it).
std::unique_ptr<SimPlayer> MakeBot(const PlayerProfile& profile, float frameTime, int seed);
