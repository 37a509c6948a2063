#include "engine/core/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
bool g_quit = false;
#if defined(GR_DEVELOPMENT) && !defined(__EMSCRIPTEN__)
bool g_editor = true;
#else
bool g_editor = false;
#endif
}  // namespace

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ResetQuit() { g_quit = false; }
bool Application::isEditor() { return g_editor; }
void Application::SetIsEditor(bool value) { g_editor = value; }

void SceneManager::LoadScene(int index) {
    if (Engine* e = Engine::TryGet())
        e->RequestSceneLoad(index);
    else
        Log::Error("SceneManager::LoadScene without a running engine");
}

int SceneManager::activeSceneIndex() {
    Engine* e = Engine::TryGet();
    return e ? e->activeSceneIndex() : -1;
}

}  // namespace engine
