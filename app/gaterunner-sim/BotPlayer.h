// The bot: plays a level through the scripted pointer as a player would, pressing, dragging and
// releasing, with only what a player can see: where the rival and the targets ahead are, and the
// arc the game draws while it aims. Deterministic: it draws no random numbers.
#pragma once

#include <memory>

#include "SimPlayer.h"

/// `frameTime`: the real time of one frame of the run (what the drag is measured against).
std::unique_ptr<SimPlayer> MakeBot(float frameTime);
