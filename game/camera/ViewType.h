// The named camera views of the game scene.
#pragma once

#include <cstdint>

#include "engine/content/Reflect.h"

enum class ViewType : int32_t {
    GamePlayView = 0,
    BonusView = 1,
    BonusSideView = 2,
};

GR_REGISTER_ENUM(ViewType, {{"GamePlayView", ViewType::GamePlayView},
                            {"BonusView", ViewType::BonusView},
                            {"BonusSideView", ViewType::BonusSideView}});
