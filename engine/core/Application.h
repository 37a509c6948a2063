// Application-wide queries and requests.
#pragma once

#include <functional>

namespace engine {

class Application {
public:
    /// Asks the program to end after the current frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();
    /// Called once by the platform when the program ends on the player's request (the window
    /// closed, or Quit()): every listener runs, so what a quit keeps is kept.
    static void NotifyExit();
    /// Listeners of NotifyExit; the id removes one (its owner going away).
    static int AddExitListener(std::function<void()> listener);
    static void RemoveExitListener(int id);
    /// True in development builds on desktop (debugging aids are on).
    static bool isEditor();
    /// Tests and tools may override the build's answer.
    static void SetIsEditor(bool value);
};

class SceneManager {
public:
    /// Replaces every loaded scene with scene `index` on the next frame.
    static void LoadScene(int index);
    static int activeSceneIndex();
};

}  // namespace engine
