/*
 * Starts the clips within one call, without waiting for one to finish.
 */
#include "game/camera/AnimationPlayer.h"

GR_REGISTER_COMPONENT(AnimationPlayer);

void AnimationPlayer::Play() {
    for (const auto& player : animations)
        if (engine::ClipPlayer* p = player.get()) p->Play();
}
