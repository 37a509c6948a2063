// The body shared by the two copies of the pool manager (::PoolManager and Tovra::PoolManager).
// Each copy passes its own singleton base and pool type, so the two stay independent classes with
// their own class-wide instance, pools and table of handed-out copies; the points where they
// differ are the two hooks at the bottom.
//
// A free copy lies in its template's pool, is inactive and is a child of the manager's object.
// A handed-out copy is active and a root object when it is handed out (the caller may re-parent
// it) and is listed in prefabsByInstances until it is released.
#pragma once

#include <concepts>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace pool_detail {

template <class SingletonBase, template <class> class PoolType>
class BasicPoolManager : public SingletonBase {
public:
    using CopyRef = engine::Ref<engine::SceneObject>;
    using ObjectPool = PoolType<CopyRef>;
    /// What prefabsByInstances knows of a handed-out copy: its template, and a handle that tells
    /// a live entry from one left behind by a copy someone destroyed while it was out.
    struct HandedOut {
        const engine::SceneObject* prefab = nullptr;
        CopyRef copy;
        /// The pool it came from: a template destroyed and another made at its address get
        /// different pools under the same key.
        uint64_t poolId = 0;
    };

    /// One pool per live template object requested, keyed by the template's address. A pool whose
    /// template was destroyed is replaced (its free copies destroyed) when a new template at the
    /// same address is asked for; otherwise pools live as long as the manager.
    std::unordered_map<const engine::SceneObject*, ObjectPool> poolsByPrefabs;
    /// Every copy currently handed out, keyed by its identity.
    std::unordered_map<const engine::SceneObject*, HandedOut> prefabsByInstances;

    /// A free copy of `prefab` (the one released most recently) or a new instantiation, active
    /// and without a parent, at the place where it was released (or the template's own placement
    /// for a new copy): the caller places it. nullptr for a null or destroyed template.
    engine::SceneObject* GetInstance(const engine::SceneObject* prefab) {
        if (!engine::IsAlive(prefab)) return nullptr;
        ObjectPool& pool = PoolFor(*prefab);
        // A free copy destroyed by someone else while parked is dropped, never handed out.
        std::erase_if(pool.instances, [](const CopyRef& c) { return !c; });
        engine::SceneObject* copy = pool.GetInstance().get();
        if (!copy) return nullptr;  // the template could not be instantiated
        HandedOut entry{prefab, CopyRef(copy), m_poolOwners.at(prefab).id};
        auto listed = prefabsByInstances.find(copy);
        if (listed != prefabsByInstances.end()) {
            listed->second = std::move(entry);
        } else if (!m_spareEntries.empty()) {
            // A table node of an earlier release, so handing out allocates nothing once warm.
            auto node = std::move(m_spareEntries.back());
            m_spareEntries.pop_back();
            node.key() = copy;
            node.mapped() = std::move(entry);
            prefabsByInstances.insert(std::move(node));
        } else {
            prefabsByInstances.emplace(copy, std::move(entry));
        }
        copy->transform().SetParent(nullptr, true);
        return copy;
    }
    /// The handed-out copy's component of type T, or nullptr if the copy has none (the copy is
    /// handed out all the same).
    template <std::derived_from<engine::Component> T>
    T* GetInstance(const engine::SceneObject* prefab) {
        engine::SceneObject* copy = GetInstance(prefab);
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    /// As above with a template component: its scene object is the pool key, so a template asked
    /// for as an object and through a component shares one pool.
    template <std::derived_from<engine::Component> T>
    T* GetInstance(const T* prefab) {
        return prefab && prefab->IsAlive() ? GetInstance<T>(&prefab->sceneObject()) : nullptr;
    }

    /// Deactivates a handed-out copy and parks it under the manager, keeping its world pose.
    /// Anything this manager did not hand out (never pooled, already free, or handed out by the
    /// other copy's manager) is left as it is, silently.
    void ReleaseInstance(engine::SceneObject* instance) {
        if (!instance) return;
        auto it = prefabsByInstances.find(instance);
        if (it == prefabsByInstances.end()) return;
        const HandedOut entry = it->second;
        // Removed before the copy is deactivated, so a release from its OnDisable is a no-op.
        auto node = prefabsByInstances.extract(it);
        node.mapped() = HandedOut{};
        m_spareEntries.push_back(std::move(node));
        if (entry.copy.get() != instance) return;  // stale entry of a destroyed copy
        auto owner = m_poolOwners.find(entry.prefab);
        auto pool = poolsByPrefabs.find(entry.prefab);
        if (owner == m_poolOwners.end() || owner->second.id != entry.poolId || !owner->second.prefab ||
            pool == poolsByPrefabs.end()) {
            // Its template is gone: the copy could never be handed out again, and parking it
            // would hand it out for whatever template is made at that address next.
            instance->SetActive(false);
            DestroyFreeCopies({CopyRef(instance)});
            return;
        }
        pool->second.MakeFree(CopyRef(instance));
        instance->transform().SetParent(&this->transform(), true);
    }
    template <std::derived_from<engine::Component> T>
    void ReleaseInstance(T* component) {
        if (component && component->IsAlive()) ReleaseInstance(&component->sceneObject());
    }

protected:
    /// The singleton base step, then every pool is destroyed.
    void OnDestroy() override {
        SingletonBase::OnDestroy();
        DestroyPools();
    }
    /// The copy's own destruction step for its pools (and table).
    virtual void DestroyPools() = 0;
    /// The copy's own destroy-all callback: deferred destruction of the given free copies.
    virtual void DestroyFreeCopies(const std::vector<CopyRef>& copies) = 0;

private:
    /// Which template (by liveness handle) each pool was made for.
    struct PoolOwner {
        engine::Ref<const engine::SceneObject> prefab;
        uint64_t id = 0;
    };
    std::unordered_map<const engine::SceneObject*, PoolOwner> m_poolOwners;
    std::vector<typename std::unordered_map<const engine::SceneObject*, HandedOut>::node_type> m_spareEntries;
    uint64_t m_nextPoolId = 1;

    ObjectPool& PoolFor(const engine::SceneObject& prefab) {
        auto it = poolsByPrefabs.find(&prefab);
        if (it != poolsByPrefabs.end()) {
            auto owner = m_poolOwners.find(&prefab);
            if (owner != m_poolOwners.end() && owner->second.prefab.get() == &prefab) return it->second;
            // The pool of a destroyed template that lived at this address: its copies are of
            // that template, not this one.
            it->second.Destroy();
            poolsByPrefabs.erase(it);
        }
        const engine::Ref<const engine::SceneObject> source(&prefab);
        m_poolOwners[&prefab] = PoolOwner{source, m_nextPoolId++};
        MakeSpareEntries(SPARE_PER_POOL);
        ObjectPool pool([source] { return source ? CopyRef(engine::Instantiate(*source)) : CopyRef(); },
                        [](CopyRef& copy) {
                            if (copy) copy->SetActive(true);
                        },
                        [](CopyRef& copy) {
                            if (copy) copy->SetActive(false);
                        },
                        [this](const std::vector<CopyRef>& copies) { DestroyFreeCopies(copies); });
        pool.instances.reserve(SPARE_PER_POOL);
        return poolsByPrefabs.emplace(&prefab, std::move(pool)).first->second;
    }

    /// Table nodes (and room for the free copies) made with each new pool, for that many of its
    /// copies out at once: the first busy moment of a race then allocates no table memory.
    static constexpr size_t SPARE_PER_POOL = 8;
    void MakeSpareEntries(size_t n) {
        // Placeholder keys: addresses no scene object can have, never dereferenced.
        static const char placeholders[SPARE_PER_POOL] = {};
        m_spareEntries.reserve(m_spareEntries.size() + n);
        for (size_t i = 0; i < n && i < SPARE_PER_POOL; ++i) {
            const auto* key = reinterpret_cast<const engine::SceneObject*>(&placeholders[i]);
            auto it = prefabsByInstances.emplace(key, HandedOut{}).first;
            m_spareEntries.push_back(prefabsByInstances.extract(it));
        }
    }
};

}  // namespace pool_detail
