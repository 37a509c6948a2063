/*
 * Finds the button that starts play by its object's name, and the pixel at which a press would
 * reach it.
 */
#include "StartControl.h"

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiRect.h"

namespace {

// Makes spellings comparable: "Start_Button" and "start button" both become "startbutton".
std::string Key(const std::string& name) {
    std::string k;
    for (char c : name)
        if (c != ' ' && c != '_' && c != '-')
            k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace

engine::Button* FindStartControl(const engine::Scene& scene) {
    // One walk of the scene; the names are tried in order of preference, each against every
    // button in the order of the walk.
    const std::vector<engine::Button*> buttons = scene.FindObjectsOfType<engine::Button>();
    std::vector<std::string> keys;
    keys.reserve(buttons.size());
    for (const engine::Button* b : buttons) keys.push_back(Key(b->sceneObject().name));
    // The wanted names form the outer loop, so a "Start" late in the walk beats a "Play" early in
    // it.
    for (const char* wanted : {"startbutton", "start", "playbutton", "play"})
        for (size_t i = 0; i < buttons.size(); ++i)
            if (keys[i] == wanted) return buttons[i];
    return nullptr;
}

bool PressPoint(engine::UiModule& ui, engine::Button& button, engine::Vec2& pixel) {
    const auto* rect = dynamic_cast<const engine::UiRect*>(&button.transform());
    if (!rect) return false;
    pixel = rect->ScreenRect().center();
    // False when the pointer at the button's centre would hit something else, such as a window
    // over it; `pixel` is set even then.
    return ui.PointerTargetAt(pixel) == &button;
}
