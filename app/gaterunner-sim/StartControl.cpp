/*
 * Finds the start button by normalised object name, then offers its centre as press point if the
 * UI's hit test there returns that same button.
 */
#include "StartControl.h"

#include <cctype>
#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiRect.h"

namespace {

std::string Key(const std::string& name) {
    std::string k;
    // tolower is undefined for negative char values, hence the unsigned cast.
    for (char c : name)
        if (c != ' ' && c != '_' && c != '-')
            k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace

engine::Button* FindStartControl(const engine::Scene& scene) {
    // Names form the outer loop, so "Start" beats "Play" whatever the scene order.
    for (const char* wanted : {"startbutton", "start", "playbutton", "play"})
        for (engine::Button* b : scene.FindObjectsOfType<engine::Button>())
            if (Key(b->sceneObject().name) == wanted) return b;
    return nullptr;
}

bool PressPoint(engine::UiModule& ui, engine::Button& button, engine::Vec2& pixel) {
    const auto* rect = dynamic_cast<const engine::UiRect*>(&button.transform());
    if (!rect) return false;
    // Written even when the hit test then fails; use it only on true.
    pixel = rect->ScreenRect().center();
    return ui.PointerTargetAt(pixel) == &button;
}
