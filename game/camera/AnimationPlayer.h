// Starts the default clip of several clip players at once; Play is meant to be wired to
// authored event lists.
#pragma once

#include <vector>

#include "engine/anim/ClipPlayer.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

class AnimationPlayer : public engine::Behaviour {
public:
    /// Played in order; empty entries are skipped.
    std::vector<engine::Ref<engine::ClipPlayer>> animations;

    void Play();

    static void Reflect(engine::TypeInfo<AnimationPlayer>& t) {
        t.Field("animations", &AnimationPlayer::animations).Method("Play", &AnimationPlayer::Play);
    }
};
