// Where an object of a level came from in the level's file: the JSON position of its own entry,
// or of the nested template instance that brought it in. The level check names its problems by
// these positions.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class SceneObject;
}

namespace level_source {

/// The JSON pointer of the entry that made `o` in `source` (the level object of the file), as
/// "/children/2/children/0", or "/children/2 (inside the instance of templates/x.json)" for an
/// object a nested template made. Without `source`, the object path by names ("/Gate/Door").
std::string Position(const engine::SceneObject& level, const engine::SceneObject* o,
                     const nlohmann::json* source);

}  // namespace level_source
