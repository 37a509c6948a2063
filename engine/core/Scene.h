// A scene: its root objects, the per-frame message lists and the deferred destructions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

/// Deferred: carried out after the frame's LateUpdate; until then the target is alive.
void Destroy(Object* target);
/// Deferred until game time has advanced by `delaySeconds`.
void Destroy(Object* target, float delaySeconds);
/// At once: OnDisable (if enabled and active), then OnDestroy (if awake), children first.
/// Memory is released at the end of the frame, so a caller may still return through it.
void DestroyImmediate(Object* target);

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new, empty, active root object.
    SceneObject* CreateObject(std::string name = "Object");
    /// Adds a tree built outside the scene under `parent` (nullptr: as a root). Awake/OnEnable run
    /// depth-first (parent before children), components in their order, as for an instantiation.
    SceneObject* Adopt(std::unique_ptr<SceneObject> tree, Transform* parent = nullptr);
    /// Adds a scene file's roots: Awake/OnEnable run in execution order, then depth-first order.
    void Load(std::vector<std::unique_ptr<SceneObject>> roots);
    /// Destroys every object (OnDisable/OnDestroy) at once.
    void Clear();

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return m_roots; }
    /// First active object with that name, depth-first.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    /// Components of type T on active objects of the scene, depth-first.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        FindObjectsOfType<T>(out);
        return out;
    }
    /// The same, appended to `out` (a caller that keeps the buffer allocates nothing).
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        for (auto& r : m_roots)
            if (!r->IsDestroying()) r->CollectInChildren<T>(out, false);
    }
    template <class T>
    T* FindObjectOfType() const {
        for (auto& r : m_roots)
            if (!r->IsDestroying())
                if (auto* t = r->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }

    // Frame passes, called by the engine's frame loop.
    void RunPendingStarts();
    void FixedUpdatePass();
    void UpdatePass();
    void LateUpdatePass();
    void ProcessDestroys();

    /// Behaviours that have started and are still alive (for inspection in tests).
    size_t StartedCount() const;
    /// Changes at the start of every frame pass of any scene (never 0 inside one): a class can
    /// do shared work once per pass, at the first of its behaviours that the pass calls.
    static uint64_t PassSerial() { return s_passSerial; }
    /// A class whose behaviours all do the same small thing every frame (hundreds of spinning
    /// coins) can take one call per update pass instead of a call per behaviour: `batch` runs
    /// in every update pass of every scene, once the pending starts ran and before any Update.
    /// Added once per class (adding the same function again does nothing); never removed.
    using UpdateBatch = void (*)(Scene&);
    static void AddUpdateBatch(UpdateBatch batch);

private:
    friend class Lifecycle;
    friend class SceneObject;
    friend void Destroy(Object*);
    friend void Destroy(Object*, float);
    friend class Transform;
    struct Entry {
        Behaviour* behaviour;
        std::shared_ptr<bool> life;
        int order;
        uint64_t seq;
    };
    struct Delayed {
        double time;
        Ref<Object> target;
    };
    template <class F>
    void Pass(const std::vector<Entry>& list, F&& call, bool batches = false);
    struct PassItem {
        Behaviour* behaviour;
        const bool* alive;
    };
    std::vector<PassItem> m_passBuffer;  // reused every pass: no allocation per frame

    std::vector<std::unique_ptr<SceneObject>> m_roots;
    std::vector<Entry> m_started;
    // The started behaviours that handle each per-frame message, in the same order.
    std::vector<Entry> m_fixedUpdates;
    std::vector<Entry> m_updates;
    std::vector<Entry> m_lateUpdates;
    std::vector<Ref<Behaviour>> m_pendingStart;
    std::vector<Ref<Behaviour>> m_startBatch;  // the queue being started
    bool m_startingBatch = false;
    std::vector<Ref<Object>> m_destroyQueue;
    std::vector<Ref<Object>> m_destroyBatch;  // the queue being carried out
    std::vector<Delayed> m_delayedDestroys;
    uint64_t m_startSeq = 0;
    static inline uint64_t s_passSerial = 0;
    uint64_t m_sweptDeaths = 0;  // Object::DeathCount() at the last sweep of the lists
    bool m_clearing = false;
};

}  // namespace engine
