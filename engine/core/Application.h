// Application-wide queries and requests.
#pragma once

namespace engine {

class Application {
public:
    /// Asks the program to end after the current frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();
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
