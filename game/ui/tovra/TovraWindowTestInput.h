// A debugging aid for development builds (engine::Application::isEditor()): the O key opens the
// window, the C key closes it; both in one frame open, then close. Does nothing in release builds.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "game/ui/tovra/TovraWindow.h"

namespace Tovra {

class TovraWindowTestInput : public engine::Behaviour {
public:
    /// The window to drive; when left empty, the window on the same object.
    engine::Ref<TovraWindow> window;

    static void Reflect(engine::TypeInfo<TovraWindowTestInput>& t) {
        t.Field("window", &TovraWindowTestInput::window);
    }

protected:
    void Start() override;
    void Update() override;
};

}  // namespace Tovra
