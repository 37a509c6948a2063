// A debugging aid for development builds: pressing F plays one clip player's default clip.
// In other builds (Application::isEditor() false) it does nothing.
#pragma once

#include "engine/anim/ClipPlayer.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

class AnimF : public engine::Behaviour {
public:
    engine::Ref<engine::ClipPlayer> Animation;

    void Update() override;

    static void Reflect(engine::TypeInfo<AnimF>& t) { t.Field("Animation", &AnimF::Animation); }
};
