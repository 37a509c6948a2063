/*
 * Keeps the process-wide quit flag, exit listeners and editor flag, and passes scene requests to
 * the current engine. Quit only raises a flag that quitRequested reports; the listeners run when
 * NotifyExit is called.
 */
#include "engine/core/Application.h"

#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
bool g_quit = false;
std::vector<std::pair<int, std::function<void()>>>& ExitListeners() {
    static std::vector<std::pair<int, std::function<void()>>> listeners;
    return listeners;
}
int g_nextExitListener = 1;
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
void Application::NotifyExit() {
    // Because the pass walks a copy, a listener removed by an earlier one still runs, and one
    // added meanwhile waits for the next call.
    const auto listeners = ExitListeners();  // a listener may remove itself
    for (const auto& [id, listener] : listeners)
        if (listener) listener();
}
int Application::AddExitListener(std::function<void()> listener) {
    ExitListeners().emplace_back(g_nextExitListener, std::move(listener));
    return g_nextExitListener++;
}
void Application::RemoveExitListener(int id) {
    std::erase_if(ExitListeners(), [id](const auto& e) { return e.first == id; });
}
void Application::SetIsEditor(bool value) { g_editor = value; }

void SceneManager::LoadScene(int index) {
    // Only stores the index, so the calling scene lives on until the next Frame begins.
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
