/*
 * Runs the frame loop and owns the order in which the scene, routines and modules are updated and
 * torn down. Frame first serves a pending scene load, then advances the clocks, and then runs the
 * fixed, variable and render passes against them. Step and StepUntil drive the same Frame without
 * a window.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TimeState.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : m_scene(std::make_unique<Scene>()) {
    if (g_current) Log::Error("A second Engine was created; the newest one is current");
    g_current = this;
    Time::Reset();
}

Engine::~Engine() {
    UnloadScene();
    m_routines.Clear();
    while (!m_modules.empty()) m_modules.pop_back();  // newest first
    m_moduleSlots.clear();
    Lifecycle::FlushGraveyard();
    // An older engine destroyed after a newer one was created must not clear the newer one's
    // registration.
    if (g_current == this) g_current = nullptr;
}

size_t Engine::NextModuleSlot() {
    // Slot numbers are shared by all engines in the process, so a type keeps its slot and each
    // engine grows its own table as needed.
    static size_t next = 0;
    return next++;
}

Engine& Engine::Get() { return *g_current; }
Engine* Engine::TryGet() { return g_current; }

void Engine::UnloadScene() {
    for (size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->SceneUnloading();
    // Routines go before the scene is cleared, since they belong to behaviours in it.
    m_routines.Clear();
    m_scene->Clear();
}

bool Engine::LoadSceneNow(int index) {
    UnloadScene();
    // Set before the loader runs, so code woken during the load sees the new index; it stays set
    // even if the load fails.
    m_activeScene = index;
    if (!m_sceneLoader) {
        Log::Error("No scene loader is set; scene " + std::to_string(index) + " cannot load");
        return false;
    }
    return m_sceneLoader(*m_scene, index);
}

void Engine::Frame(float realDelta) {
    TimeState& t = TimeState::Get();
    if (m_pendingScene >= 0) {
        int index = m_pendingScene;
        // Cleared before loading, so a request made during the load survives and is served next
        // frame.
        m_pendingScene = -1;
        LoadSceneNow(index);
    }
    for (size_t i = 0; i < m_frameStart.size(); ++i) m_frameStart[i]();
    for (size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->BeginFrame();  // hooks may add modules

    // A broken clock (NaN, negative) must not poison the game clocks for good: such a frame lasts 0.
    const float clamped = std::isnan(realDelta) ? 0.0f : std::clamp(realDelta, 0.0f, t.maximumDeltaTime);
    t.frameCount++;
    t.unscaledDeltaTime = clamped;
    t.unscaledTime += clamped;
    // At time scale 0 this is 0, so Update still runs while game time stands still.
    t.deltaTime = clamped * t.timeScale;
    t.time += t.deltaTime;

    Scene& s = *m_scene;
    s.RunPendingStarts();

    // Fixed steps; the step length is read anew each time (slow motion changes it).
    if (t.timeScale > 0) {
        // Runs as many steps as fit in game time; the small tolerance keeps rounding from delaying
        // a step that is just due. From zero, with 1/60 s frames and a 0.02 s step, the first
        // frame runs none and the second runs one.
        while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
            const float dt = t.fixedDeltaTime;
            t.fixedTime += dt;
            t.inFixed = true;
            s.FixedUpdatePass();
            for (size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->FixedStep(dt);
            t.inFixed = false;
        }
    }

    s.UpdatePass();
    m_routines.ResumeReady();
    s.LateUpdatePass();
    s.ProcessDestroys();
    for (size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->EndFrame();
    for (size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->Render();
}

void Engine::Step(int frames, float realDelta) {
    for (int i = 0; i < frames; ++i) Frame(realDelta);
}

bool Engine::StepUntil(const std::function<bool()>& predicate, int maxFrames, float realDelta) {
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        Frame(realDelta);
    }
    // Checks once more, so a condition met by the last allowed frame still counts.
    return predicate();
}

}  // namespace engine
