// Where an installed game finds its content: beside its own executable, not where it was built.
// `cmake --install` puts the program in <prefix>/bin and the assets and font in
// <prefix>/share/gaterunner; a game moved or packaged with that layout starts from anywhere.
#pragma once

#include <string>

namespace engine {

/// The folder of the running executable ("" if it cannot be told).
std::string ExecutableFolder();

/// Points the asset database and the font at the installed copies next to the executable, unless
/// GR_ASSETS_DIR / GR_FONT_FILE already name others (tests, tools) or no installed copy is there
/// (a game run from its build folder keeps the build's own). Call before any content is read.
void UseInstalledContent();

}  // namespace engine
