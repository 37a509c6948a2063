/*
 * Polls two keys each frame and passes them to a window settled at start.
 */
#include "game/ui/tovra/TovraWindowTestInput.h"

#include "engine/core/Application.h"
#include "engine/input/Input.h"

GR_REGISTER_COMPONENT_AS(Tovra::TovraWindowTestInput, "TovraWindowTestInput");

namespace Tovra {

void TovraWindowTestInput::Start() {
    if (!window) window = GetComponent<TovraWindow>();
}

void TovraWindowTestInput::Update() {
    if (!engine::Application::isEditor()) return;
    if (!window) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::O)) window->Open();
    // Handlers run inside Open() and may destroy the window, hence the second test.
    if (window && engine::Input::GetKeyDown(engine::KeyCode::C)) window->Close();
}

}  // namespace Tovra
