/*
 * Resolves the executable's folder through the /proc link, tries relative candidates against it in
 * order and hands the first hit on through the process environment.
 */
#include "engine/platform/InstalledContent.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives "", which UseInstalledContent takes as the sign to change nothing.
    return ec ? std::string() : exe.parent_path().string();
}

namespace {
// Sets `variable` to the first candidate that exists, unless it is set already.
void UseIfPresent(const char* variable, const std::filesystem::path& folder, const char* const* candidates) {
    const char* current = std::getenv(variable);
    if (current && *current) return;
    std::error_code ec;
    // The list ends at a null pointer, so a candidate array must close with one; earlier entries
    // win.
    for (const char* const* c = candidates; *c; ++c) {
        // /opt/game/bin joined with ../share/gaterunner/assets becomes
        // /opt/game/share/gaterunner/assets.
        const std::filesystem::path p = (folder / *c).lexically_normal();
        // With an error code passed in, a path that cannot be examined counts as absent instead of
        // throwing.
        if (std::filesystem::exists(p, ec)) {
            ::setenv(variable, p.c_str(), 0);
            return;
        }
    }
}
}  // namespace

void UseInstalledContent() {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) return;
    static const char* const assets[] = {"../share/gaterunner/assets", "assets", nullptr};
    static const char* const fonts[] = {"../share/gaterunner/fonts/GameFont.ttf", "fonts/GameFont.ttf",
                                        nullptr};
    UseIfPresent("GR_ASSETS_DIR", folder, assets);
    UseIfPresent("GR_FONT_FILE", folder, fonts);
}

}  // namespace engine
