/*
 * Maps an object to its JSON entry by treating the n-th child object as the n-th element of
 * "children": indexes are collected upwards from the object, then followed downwards through the
 * source.
 */
#include "game/race/LevelSourcePosition.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/SceneObject.h"

using engine::SceneObject;

namespace level_source {
namespace {

// The index path from the level root down to `o` (empty for the root, or an object outside it).
std::vector<int> ChildPath(const SceneObject& level, const SceneObject* o) {
    std::vector<int> path;
    while (o && o != &level) {
        const SceneObject* parent = o->parentObject();
        if (!parent) return {};
        const auto& kids = parent->children();
        const auto it = std::find_if(kids.begin(), kids.end(), [o](const auto& k) { return k.get() == o; });
        path.push_back(static_cast<int>(it - kids.begin()));
        o = parent;
    }
    // A null `o` ends the climb here too, so Position answers "/" for it as for the root.
    if (o != &level) return {};
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::string Position(const SceneObject& level, const SceneObject* o, const nlohmann::json* source) {
    const std::vector<int> path = ChildPath(level, o);
    std::string pointer;
    const nlohmann::json* node = source;
    for (int index : path) {
        // Tested before each step down, because the objects below an instance come from its
        // template. With path {2, 0} and an instance at child 2, the second round stops with
        // pointer "/children/2".
        if (node && node->is_object() && node->contains("instance"))
            return (pointer.empty() ? "/" : pointer) + " (inside the instance of " +
                   node->value("instance", std::string("?")) + ")";
        pointer += "/children/" + std::to_string(index);
        const nlohmann::json* next = nullptr;
        if (node && node->is_object()) {
            auto kids = node->find("children");
            if (kids != node->end() && kids->is_array() && index < static_cast<int>(kids->size()))
                next = &(*kids)[index];
        }
        // Once an index has no entry, node stays null; later indexes are still appended, but no
        // instance is looked for.
        node = next;
    }
    if (!source) {
        // No file text: the object path by names.
        std::string names;
        for (const SceneObject* p = o; p && p != &level; p = p->parentObject()) names = "/" + p->name + names;
        return names.empty() ? "/" : names;
    }
    return pointer.empty() ? "/" : pointer;
}

}  // namespace level_source
