// Private to engine/render: the GL API and small helpers. Never included by game code or by
// public engine headers.
#pragma once

#include "engine/render/gl/GlCalls.h"

#include <string_view>

namespace engine::gl {

/// Compiles and links a program; 0 (and an error line naming `what`) on failure.
GLuint BuildProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string_view what);

/// Logs pending GL errors with the place they were found; true when there were none.
bool CheckErrors(std::string_view where);

}  // namespace engine::gl
