// Bounds on what one content file may ask for. Content comes from designers, from mods and from
// whatever a tool is pointed at, so every size that drives memory or recursion has a ceiling far
// above any real level; going past one is a content error, never a crash.
#pragma once

#include <cstddef>

namespace engine::content_limits {

/// Bytes of one content file.
inline constexpr size_t MAX_FILE_BYTES = 16u << 20;
/// Arrays and objects inside one another in a file's JSON.
inline constexpr int MAX_JSON_DEPTH = 512;
/// Depth of an object hierarchy a file builds, the trees of its instances included.
inline constexpr int MAX_OBJECT_DEPTH = 128;
/// Objects one file makes, counting every object of every instance it copies.
inline constexpr size_t MAX_OBJECTS = 50000;
/// Template files being built inside one another (an instance whose template has instances...).
inline constexpr size_t MAX_TEMPLATE_NESTING = 32;

}  // namespace engine::content_limits
