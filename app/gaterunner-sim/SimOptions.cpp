#include "SimOptions.h"

#include <cstdlib>

namespace {

bool ToInt(const std::string& s, int& out, int min, int max) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < min || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

bool ToFloat(const std::string& s, float& out, float min, float max) {
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !(v >= min && v <= max)) return false;
    out = v;
    return true;
}

}  // namespace

const char* SimHelpText() {
    return "gaterunner-sim - runs the game without a window\n"
           "  --scene PATH      scene file under assets/ (default: scenes/game.json, else scenes/demo.json)\n"
           "  --frames N        frames to run (default 600)\n"
           "  --dt S            seconds per frame (default 1/60)\n"
           "  --seed N          random seed (default 1)\n"
           "  --shots DIR       write PNG screenshots into DIR\n"
           "  --shot-every N    one screenshot every N frames, plus the last frame (default 60)\n"
           "  --start           press the main menu's start control once it is shown\n"
           "  --player idle|bot who plays: nobody, or the bot (idle until the bot exists)\n"
           "  --demo            play the level to its end (won or lost, up to --frames, default 3600)\n"
           "                    with --start and screenshots every 120 frames, print a summary\n"
           "  --width N, --height N  screen size in pixels (default 540 x 960)\n"
           "  --help            this text\n"
           "Prints one JSON summary line at the end. Exit code 0, or 1 on content errors, 2 on bad options.";
}

bool ParseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--start")
            o.start = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--scene")
            ok = value(o.scene) && !o.scene.empty();
        else if (a == "--frames") {
            ok = value(v) && ToInt(v, o.frames, 0, 100000000);
            o.framesGiven = true;
        } else if (a == "--dt")
            ok = value(v) && ToFloat(v, o.dt, 0.0f, 1.0f);
        else if (a == "--seed")
            ok = value(v) && ToInt(v, o.seed, -2147483647, 2147483647);
        else if (a == "--shots")
            ok = value(o.shotsDir) && !o.shotsDir.empty();
        else if (a == "--shot-every") {
            ok = value(v) && ToInt(v, o.shotEvery, 1, 100000000);
            o.shotEveryGiven = true;
        } else if (a == "--player")
            ok = value(o.player) && (o.player == "idle" || o.player == "bot");
        else if (a == "--width")
            ok = value(v) && ToInt(v, o.width, 16, 8192);
        else if (a == "--height")
            ok = value(v) && ToInt(v, o.height, 16, 8192);
        else {
            error = "unknown option '" + a + "'";
            return false;
        }
        if (!ok) {
            error = "bad or missing value for " + a;
            return false;
        }
    }
    return true;
}
