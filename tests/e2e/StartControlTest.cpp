// The control the simulator presses to start a race: the preferred name wins wherever it stands
// in the scene, and among buttons of one name the first in a walk of the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartControl.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace e2e {
namespace {

TEST(StartControl, PreferredNameFirstThenFirstInTheWalk) {
    struct Case {
        const char* what;
        std::vector<std::string> buttons;  // roots, in the scene's order
        int found;                         // index into buttons, -1 for none
    };
    const Case cases[] = {
        {"start button before a later start", {"Play", "start", "Start Button"}, 2},
        {"start before play", {"Play Button", "Play", "Start"}, 2},
        {"play button before play", {"Play", "play_button"}, 1},
        {"two of one name: the first", {"Quit", "start", "START"}, 1},
        {"nothing to press", {"Quit", "Settings", "Started"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Scene scene;
        std::vector<engine::Button*> made;
        for (const std::string& name : c.buttons)
            made.push_back(scene.CreateObject(name)->AddComponent<engine::Button>());
        EXPECT_EQ(FindStartControl(scene), c.found < 0 ? nullptr : made[static_cast<size_t>(c.found)]);
    }
}

TEST(StartControl, ButtonsOnInactiveObjectsAreNotPressed) {
    engine::Scene scene;
    engine::Button* hidden = scene.CreateObject("StartButton")->AddComponent<engine::Button>();
    engine::SceneObject* panel = scene.CreateObject("Panel");
    engine::Button* shown = panel->CreateChild("Play")->AddComponent<engine::Button>();
    hidden->sceneObject().SetActive(false);
    EXPECT_EQ(FindStartControl(scene), shown);
    panel->SetActive(false);
    EXPECT_EQ(FindStartControl(scene), nullptr);
}

}  // namespace
}  // namespace e2e
