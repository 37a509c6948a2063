// The game in a desktop window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/platform/InstalledContent.h"
#include "engine/platform/StartScene.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/Renderer.h"
#include "engine/services/DataFolder.h"
#include "engine/services/DataFolderLock.h"

namespace {

/// Exit code when another running game holds the data folder (as the simulator's).
constexpr int FOLDER_IN_USE = 3;
/// How long the game waits for another game to let go of the data folder.
constexpr double LOCK_WAIT_SECONDS = 10;

void PrintHelp() {
    std::puts(
        "gaterunner - the game in a window\n"
        "  --scene PATH     scene file under assets/ (default: scenes/game.json, else scenes/demo.json)\n"
        "  --width N        window width in pixels (default 540)\n"
        "  --height N       window height in pixels (default 960)\n"
        "  --quit-after N   close after N frames (smoke tests)\n"
        "  --shot PATH      with --quit-after: save the last frame as a PNG\n"
        "  --help           this text\n"
        "The player record is kept in GATERUNNER_DATA_DIR (else $XDG_DATA_HOME/gaterunner or\n"
        "~/.local/share/gaterunner); one game at a time uses that folder.\n"
        "Without a display, run gaterunner-sim (headless) instead.");
}

bool ParseInt(const char* text, int& out, long max = 16384) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v <= 0 || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    engine::UseInstalledContent();  // an installed game reads the assets beside it
    engine::DesktopWindow::Options options;
    std::string scene;
    std::string shot;
    int quitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--scene" && hasValue) {
            scene = argv[++i];
        } else if (a == "--width" && hasValue && ParseInt(argv[i + 1], options.width)) {
            ++i;
        } else if (a == "--height" && hasValue && ParseInt(argv[i + 1], options.height)) {
            ++i;
        } else if (a == "--quit-after" && hasValue && ParseInt(argv[i + 1], quitAfter, 100000000)) {
            ++i;
        } else if (a == "--shot" && hasValue) {
            shot = argv[++i];
        } else {
            std::fprintf(stderr, "gaterunner: unknown or incomplete option '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }

    if (!shot.empty() && quitAfter <= 0) {
        std::fprintf(stderr, "gaterunner: --shot needs --quit-after N (the frame to save)\n");
        return 2;
    }

    // A second game on the same record would save over what this one earns. The lock is held
    // until the process ends.
    std::string error;
    if (!engine::DataFolderLock::Acquire(engine::DataFolder::Path(), LOCK_WAIT_SECONDS, error)) {
        std::fprintf(stderr, "gaterunner: %s (waited %g s)\n", error.c_str(), LOCK_WAIT_SECONDS);
        return FOLDER_IN_USE;
    }

    engine::DesktopWindow window;
    if (!window.Open(options)) {
        std::fprintf(stderr,
                     "gaterunner: no window could be opened; try gaterunner-sim --demo for a headless run\n");
        return 1;
    }
    engine::Engine engine;
    window.Attach(engine);
    if (scene.empty()) scene = engine::DefaultScenePath();
    if (!engine::LoadStartScene(engine, scene)) {
        std::fprintf(stderr, "gaterunner: the scene %s could not be loaded:\n", scene.c_str());
        for (const std::string& e : engine::ContentErrors()) std::fprintf(stderr, "  %s\n", e.c_str());
        return 1;
    }
    bool shotWritten = false;
    int frames = 0;  // outlives the loop that counts them
    if (quitAfter > 0) {
        window.SetBeforeSwap([&] {
            if (++frames < quitAfter) return;
            engine::Application::Quit();
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (!shot.empty() && engine::Renderer::Get().ReadPixels(rgba, w, h) &&
                engine::SavePng(shot, w, h, rgba)) {
                shotWritten = true;
                std::printf("gaterunner: wrote %s\n", shot.c_str());
            }
        });
    }
    window.Run(engine);
    // A smoke test reads the exit code: a picture asked for and not written is a failure.
    if (!shot.empty() && !shotWritten) {
        std::fprintf(stderr, "gaterunner: %s was not written\n", shot.c_str());
        return 1;
    }
    return 0;
}
