#include "engine/audio/AudioModule.h"

#include "engine/audio/Audio.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace engine {

void AudioModule::EndFrame() {
#ifdef __EMSCRIPTEN__
    // Browsers let a page make sound only after a user gesture; until then it stays silent.
    if (Input::GetMouseButtonDown(0) || Input::anyKeyDown()) Audio::Unlock();
#endif
    if (Camera* camera = Camera::main())
        Audio::SetListener(camera->transform().position(), camera->transform().rotation());
    Audio::Update();
}

}  // namespace engine
