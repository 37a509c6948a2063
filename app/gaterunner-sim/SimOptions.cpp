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

bool ToSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    using namespace sim_limits;
    return x != std::string::npos && ToInt(s.substr(0, x), w, MIN_SIZE, MAX_SIZE) &&
           ToInt(s.substr(x + 1), h, MIN_SIZE, MAX_SIZE);
}

}  // namespace

std::string SimOptions::ReplayFile() const {
    return player.rfind("replay:", 0) == 0 ? player.substr(7) : "";
}

bool ParseScreenshotRequest(const std::string& text, ScreenshotRequest& out) {
    out = {};
    const size_t at = text.rfind('@');
    if (at == std::string::npos) {
        out.file = text;
        return !out.file.empty();
    }
    out.file = text.substr(0, at);
    out.atEnd = false;
    return !out.file.empty() && ToFloat(text.substr(at + 1), out.seconds, 0.0f, 1e6f);
}

const char* SimHelpText() {
    return "gaterunner-sim - plays the game without a window and prints what happened\n"
           "  --scene PATH          scene file under assets/ (default scenes/game.json, else scenes/demo.json)\n"
           "  --level N             play level N (from 1) instead of the stored one\n"
           "  --level-file PATH     play this level template (any path; what it refers to is read from assets/)\n"
           "  --player WHO          idle (presses nothing), bot, or replay:FILE (input recorded with --record)\n"
           "  --record FILE         write the input this run got, for --player replay:FILE\n"
           "  --start               press the main menu's start control once it is shown\n"
           "  --seconds S           game-time limit (default 180)\n"
           "  --frames N            frame limit (default none)\n"
           "  --dt D                real seconds per frame (default 1/60)\n"
           "  --seed N              random seed (default 1)\n"
           "  --data-dir DIR        where the player record is kept (default the user's data folder)\n"
           "  --screenshot FILE[@S] a PNG at game second S, or at the end (repeatable)\n"
           "  --shots DIR           a PNG every --shot-every game seconds (default 2) into DIR\n"
           "  --size WxH            screen and screenshot size in pixels (default 540x960)\n"
           "  --demo                the first level as a player sees it: --start and the bot\n"
           "                        (else idle), pictures every 2 s into --shots DIR\n"
           "  --help                this text\n"
           "A run ends two seconds after the race is decided (so the end window shows), once every timed\n"
           "screenshot is taken, or at a limit. It prints one JSON line: outcome (won, lost, or running when a\n"
           "limit ended it), level, seconds, frames, coins picked up, both racers' progress, shots fired and\n"
           "the stored player record. Exit code 0; 1 on content errors; 2 on bad options or files; 3 when the\n"
           "player record, the recording or a picture could not be written (listed in failedWrites), or when\n"
           "another game has been using the data folder for 10 s.";
}

bool ParseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return !v.empty();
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
            ok = value(o.scene);
        else if (a == "--level")
            ok = value(v) && ToInt(v, o.level, 1, sim_limits::MAX_LEVEL);
        else if (a == "--level-file")
            ok = value(o.levelFile);
        else if (a == "--player")
            ok = value(o.player) &&
                 (o.player == "idle" || o.player == "bot" || !o.ReplayFile().empty());
        else if (a == "--record")
            ok = value(o.recordFile);
        else if (a == "--seconds") {
            ok = value(v) && ToFloat(v, o.seconds, 0.0f, 1e6f);
            o.secondsGiven = true;
        } else if (a == "--frames")
            ok = value(v) && ToInt(v, o.frames, 1, sim_limits::MAX_FRAMES);
        else if (a == "--dt") {
            ok = value(v) && ToFloat(v, o.dt, sim_limits::MIN_DT, sim_limits::MAX_DT);
            o.dtGiven = true;
        } else if (a == "--seed") {
            ok = value(v) && ToInt(v, o.seed, -2147483647, 2147483647);
            o.seedGiven = true;
        } else if (a == "--data-dir")
            ok = value(o.dataDir);
        else if (a == "--screenshot") {
            ScreenshotRequest r;
            ok = value(v) && ParseScreenshotRequest(v, r);
            if (ok) o.screenshots.push_back(r);
        } else if (a == "--shots")
            ok = value(o.shotsDir);
        else if (a == "--shot-every")
            ok = value(v) && ToFloat(v, o.shotEvery, 0.01f, 1e6f);
        else if (a == "--size") {
            ok = value(v) && ToSize(v, o.width, o.height);
            o.sizeGiven = true;
        } else {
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
