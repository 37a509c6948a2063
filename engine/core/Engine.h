// The frame loop. One Engine exists at a time; it owns the scene, the routines and the
// subsystems (physics, rendering, input ...) that plug into the frame as modules.
//
// One frame, in order: pending scene reload; module BeginFrame (input sampling); time advances;
// pending Starts; fixed steps (FixedUpdate, module FixedStep: the physics step and its messages);
// Update; routines; LateUpdate; deferred destructions; module Render.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/RoutineScheduler.h"

namespace engine {

class Scene;

/// A subsystem's hooks into the frame. Modules run in the order they were created.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void EndFrame() {}
    virtual void Render() {}
    /// The scene is about to be destroyed (reload or shutdown).
    virtual void SceneUnloading() {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* TryGet();

    Scene& scene() { return *m_scene; }
    RoutineScheduler& routines() { return m_routines; }

    /// One frame with the given real elapsed time (clamped to maximumDeltaTime).
    void Frame(float realDelta);
    /// Headless runner: `frames` frames of `realDelta` seconds each.
    void Step(int frames, float realDelta = 1.0f / 60.0f);
    /// Runs frames until the predicate holds or `maxFrames` ran; true if it held.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames, float realDelta = 1.0f / 60.0f);

    /// The module of type M, created on first use (M must be constructible from Engine&).
    template <class M>
    M& GetModule() {
        if (M* found = FindModule<M>()) return *found;
        auto m = std::make_unique<M>(*this);
        M* raw = m.get();
        m_modules.push_back(std::move(m));
        const size_t slot = ModuleSlot<M>();
        if (m_moduleSlots.size() <= slot) m_moduleSlots.resize(slot + 1, nullptr);
        m_moduleSlots[slot] = raw;
        return *raw;
    }
    template <class M>
    M* FindModule() {
        // Looked up many times a frame (every physics query, every sound): a slot per type.
        const size_t slot = ModuleSlot<M>();
        return slot < m_moduleSlots.size() ? static_cast<M*>(m_moduleSlots[slot]) : nullptr;
    }

    /// Builds scene `index` into the given scene; set by the program (content loader).
    using SceneLoader = std::function<bool(Scene&, int index)>;
    void SetSceneLoader(SceneLoader loader) { m_sceneLoader = std::move(loader); }
    /// Loads scene `index` now (start-up); later changes go through SceneManager::LoadScene.
    bool LoadSceneNow(int index);
    void RequestSceneLoad(int index) { m_pendingScene = index; }
    int activeSceneIndex() const { return m_activeScene; }

    /// Called at the start of every frame before input (outside services hook in here).
    std::vector<std::function<void()>>& frameStartCallbacks() { return m_frameStart; }

private:
    static size_t NextModuleSlot();
    template <class M>
    static size_t ModuleSlot() {
        static const size_t slot = NextModuleSlot();
        return slot;
    }
    void UnloadScene();
    std::unique_ptr<Scene> m_scene;
    RoutineScheduler m_routines;
    std::vector<std::unique_ptr<EngineModule>> m_modules;
    std::vector<EngineModule*> m_moduleSlots;  // by ModuleSlot<M>()
    std::vector<std::function<void()>> m_frameStart;
    SceneLoader m_sceneLoader;
    int m_pendingScene = -1;
    int m_activeScene = -1;
};

}  // namespace engine
