// The enabled components of one type on a scene's active objects, as a walk of the scene would
// list them (FindObjectsOfType order), without walking the scene every time they are asked for.
//
// A class whose members are looked up every frame (cameras, lights, renderers, canvases) counts
// the changes of its members' enabled state: its constructor points TrackEnabledChanges at a
// counter of its own, which the lifecycle bumps whenever such a component is enabled or disabled
// (object activation included). The list is walked again only after that counter, the hierarchy
// (Transform::structureVersion) or the set of live objects (Object::DeathCount) changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

template <class T>
class EnabledComponents {
public:
    /// `changes` is T's counter. The list stays valid until the next call.
    const std::vector<T*>& Get(const Scene& scene, uint64_t changes) {
        const Key now{&scene, changes, Transform::structureVersion(), Object::DeathCount()};
        if (!m_valid || !(now == m_key)) {
            m_list.clear();
            scene.FindObjectsOfType<T>(m_list);
            std::erase_if(m_list, [](const T* c) { return !c->IsEnabled(); });
            m_key = now;
            m_valid = true;
        }
        return m_list;
    }

private:
    struct Key {
        const Scene* scene;
        uint64_t changes, structure, deaths;
        bool operator==(const Key&) const = default;
    };
    Key m_key{};
    bool m_valid = false;
    std::vector<T*> m_list;
};

}  // namespace engine
