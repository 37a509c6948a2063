/*
 * Polls the key each frame, leaving at once outside the editor; an unset player is skipped.
 */
#include "game/camera/AnimF.h"

#include "engine/core/Application.h"
#include "engine/input/Input.h"

GR_REGISTER_COMPONENT(AnimF);

void AnimF::Update() {
    if (!engine::Application::isEditor()) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::F))
        if (engine::ClipPlayer* p = Animation.get()) p->Play();
}
