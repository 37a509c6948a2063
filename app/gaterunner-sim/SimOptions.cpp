/*
 * Turns the simulator's command line into a SimOptions and builds the help text. The parsing loop
 * matches each argument by name, takes its value from the next argument and passes it through
 * small converters that accept a value only if the whole text is valid and in range. The first
 * failure ends parsing with one message. The table of options feeds the help text and the spelling
 * hint, while the loop has its own chain of names.
 */
#include "SimOptions.h"

#include "PlayerProfiles.h"

#include <algorithm>
#include <cstdlib>

namespace {

// `end` must have reached the terminator, so "12abc" is refused. Empty text needs its own test,
// because strtol then stops at once on the terminator and yields 0. `out` is written only on
// success.
bool ToInt(const std::string& s, int& out, int min, int max) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < min || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

// The range test is negated as a whole so that "nan", which strtof accepts, fails too: comparisons
// with NaN are false. "inf" fails against the upper bound.
bool ToFloat(const std::string& s, float& out, float min, float max) {
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !(v >= min && v <= max)) return false;
    out = v;
    return true;
}

// Splits at the first 'x': "540x960" gives "540" and "960". A second 'x', as in "1x2x3", stays in
// the height text and makes ToInt refuse it, and so does an empty half.
bool ToSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    using namespace sim_limits;
    return x != std::string::npos && ToInt(s.substr(0, x), w, MIN_SIZE, MAX_SIZE) &&
           ToInt(s.substr(x + 1), h, MIN_SIZE, MAX_SIZE);
}

}  // namespace

// rfind with position 0 can match only at the start, so this is a prefix test. A bare "replay:"
// gives "" just as another kind of player does, which is how the parser comes to refuse it.
std::string SimOptions::ReplayFile() const {
    return player.rfind("replay:", 0) == 0 ? player.substr(7) : "";
}

// The parser uses a null result to refuse the name, so "bot:NAME" is valid only if
// FindPlayerProfile knows NAME.
const PlayerProfile* SimOptions::BotProfile() const {
    if (player == "bot") return FindPlayerProfile("expert");
    if (player.rfind("bot:", 0) != 0) return nullptr;
    return FindPlayerProfile(player.substr(4));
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

namespace {

/// Every option, in the order --help lists them: name, what its value is, what it does.
struct OptionInfo {
    const char* name;
    const char* value;  // "" for a switch
    const char* help;
};
// Serves the help text and NearestOptionHint only. A new option needs an entry here and a branch
// in ParseSimOptions.
constexpr OptionInfo OPTIONS[] = {
    {"--scene", "PATH", "scene file under assets/ (default scenes/game.json, else scenes/demo.json)"},
    {"--level", "N", "play level N (from 1) instead of the stored one"},
    {"--level-file", "PATH", "play this level template (any path; what it refers to is read from assets/)"},
    {"--player", "WHO", "idle (presses nothing), bot:expert, bot:skilled, bot:average, bot:casual (a player model;\n"
     "                      bot alone is bot:expert), or replay:FILE (input recorded with --record)"},
    {"--record", "FILE", "write the input this run got, for --player replay:FILE"},
    {"--start", "", "press the main menu's start control once it is shown"},
    {"--seconds", "S", "game-time limit (default 180)"},
    {"--frames", "N", "frame limit (default none)"},
    {"--dt", "D", "real seconds per frame (default 1/60)"},
    {"--seed", "N", "random seed (default 1)"},
    {"--data-dir", "DIR", "where the player record is kept (default GATERUNNER_DATA_DIR, else a throwaway folder)"},
    {"--screenshot", "FILE[@S]", "a PNG at game second S, or at the end (repeatable)"},
    {"--shots", "DIR", "a PNG every --shot-every game seconds into DIR"},
    {"--shot-every", "S", "game seconds between the pictures of --shots (default 2)"},
    {"--size", "WxH", "screen and screenshot size in pixels (default 540x960)"},
    {"--demo", "", "level 1 as a player sees it: --start, the bot, pictures into --shots DIR, a throwaway record"},
    {"--help", "", "this text (also -h)"},
};

/// Edit distance of two short option names.
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the edit-distance table is enough: row[j] is the cost of turning the part of `a`
    // read so far into the first j characters of `b`. It starts as j insertions into an empty
    // text.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` keeps the previous row's entry at j - 1, which the loop has already
        // overwritten by the time it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

/// " (did you mean --seed?)" for a near miss of a known option, else "".
std::string NearestOptionHint(const std::string& given) {
    // The work grows with the product of both lengths, so a very long argument is not compared at
    // all.
    if (given.size() > 64) return "";
    const OptionInfo* best = nullptr;
    size_t bestDistance = 3;  // more edits than this is another word, not a typo
    for (const OptionInfo& o : OPTIONS) {
        const size_t d = Distance(given, o.name);
        // Strictly less: at most two edits count, and on a tie the option listed first wins.
        // "--sed" is one edit from "--seed".
        if (d < bestDistance) {
            best = &o;
            bestDistance = d;
        }
    }
    return best ? std::string(" (did you mean ") + best->name + "?)" : "";
}

}  // namespace

const char* SimHelpText() {
    // Built once, on the first call, and static so that the returned pointer stays valid after the
    // function returns.
    static const std::string text = [] {
        std::string t = "gaterunner-sim - plays the game without a window and prints what happened\n";
        for (const OptionInfo& o : OPTIONS) {
            std::string left = std::string("  ") + o.name + (o.value[0] ? " " : "") + o.value;
            // Pads the left column to 24 characters, with at least one space before the help text
            // if the option and its value are longer.
            left.resize(std::max<size_t>(left.size() + 1, 24), ' ');
            t += left + o.help + "\n";
        }
        t +=
            "A run ends two seconds after the race is decided (so the end window shows; a race begun again\n"
            "by RESTART or NEXT LEVEL is waited for in turn), once every timed screenshot is taken and no\n"
            "recorded input is left, at a limit, or when the race is stalled: both racers stood still for\n"
            "several game seconds with the race undecided and no recorded input left. It prints one JSON\n"
            "line: outcome (won, lost, stalled, or running when a limit ended it), level, seconds, frames,\n"
            "coins picked up, both racers' progress, shots fired and the stored player record. Exit code 0;\n"
            "1 on content errors; 2 on bad options or files; 3 when the player record, the recording or a\n"
            "picture could not be written (listed in failedWrites), or when another game has been using the\n"
            "data folder for 10 s.";
        return t;
    }();
    return text.c_str();
}

// Fills `o` as it goes, so after a false return it may hold part of the command line. A repeated
// option overwrites its earlier value, except --screenshot, which adds a picture each time.
bool ParseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
    using namespace sim_limits;
    const std::string levels = "a whole number from 1 to " + std::to_string(MAX_LEVEL);
    const std::string frames = "a whole number from 1 to " + std::to_string(MAX_FRAMES);
    // std::to_string prints six decimals, "0.000100"; the first six characters leave "0.0001".
    const std::string dts = "a number of seconds from " + std::to_string(MIN_DT).substr(0, 6) + " to 1";
    const std::string sizes = "WIDTHxHEIGHT, each a whole number of pixels from " + std::to_string(MIN_SIZE) +
                              " to " + std::to_string(MAX_SIZE);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool given = false;  // a value followed the option
        std::string v;
        // Takes the next argument whatever it looks like, so "--seed -5" works, and moves `i` past
        // it. `given` is set before the empty test, so an empty argument is reported as a bad
        // value and not as a missing one.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            given = true;
            return !out.empty();
        };
        std::string expected;  // what the option takes, for the error message
        bool ok = true;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--start")
            o.start = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--scene") {
            expected = "a scene file under assets/";
            ok = value(o.scene);
            v = o.scene;
        } else if (a == "--level") {
            expected = levels;
            ok = value(v) && ToInt(v, o.level, 1, MAX_LEVEL);
        } else if (a == "--level-file") {
            expected = "the path of a level file";
            ok = value(o.levelFile);
            v = o.levelFile;
        } else if (a == "--player") {
            expected = "idle, bot, bot:expert, bot:skilled, bot:average, bot:casual or replay:FILE";
            // The text is stored before it is checked because BotProfile and ReplayFile read
            // o.player.
            ok = value(o.player) && (o.player == "idle" || o.BotProfile() || !o.ReplayFile().empty());
            v = o.player;
        } else if (a == "--record") {
            expected = "the path of the file to write";
            ok = value(o.recordFile);
            v = o.recordFile;
        } else if (a == "--seconds") {
            expected = "a number of game seconds from 0 to 1000000";
            ok = value(v) && ToFloat(v, o.seconds, 0.0f, 1e6f);
            // Tells an explicit "--seconds 180" from the untouched default; the other Given flags
            // do the same for their options.
            o.secondsGiven = true;
        } else if (a == "--frames") {
            expected = frames;
            ok = value(v) && ToInt(v, o.frames, 1, MAX_FRAMES);
        } else if (a == "--dt") {
            expected = dts;
            ok = value(v) && ToFloat(v, o.dt, MIN_DT, MAX_DT);
            o.dtGiven = true;
        } else if (a == "--seed") {
            expected = "a whole number from -2147483647 to 2147483647";
            ok = value(v) && ToInt(v, o.seed, -2147483647, 2147483647);
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            expected = "a folder";
            ok = value(o.dataDir);
            v = o.dataDir;
        } else if (a == "--screenshot") {
            expected = "FILE or FILE@SECONDS (game seconds from 0 to 1000000)";
            ScreenshotRequest r;
            ok = value(v) && ParseScreenshotRequest(v, r);
            if (ok) o.screenshots.push_back(r);
        } else if (a == "--shots") {
            expected = "a folder";
            ok = value(o.shotsDir);
            v = o.shotsDir;
        } else if (a == "--shot-every") {
            expected = "a number of game seconds from 0.01 to 1000000";
            ok = value(v) && ToFloat(v, o.shotEvery, 0.01f, 1e6f);
        } else if (a == "--size") {
            expected = sizes;
            ok = value(v) && ToSize(v, o.width, o.height);
            o.sizeGiven = true;
        } else {
            error = "unknown option '" + a + "'" + NearestOptionHint(a);
            return false;
        }
        if (!ok) {
            // Either "--frames: 'x' is not a whole number..." or "--frames: missing its value, a
            // whole number...". Plain switches leave `ok` true and never get here.
            error = given ? a + ": '" + v + "' is not " + expected : a + ": missing its value, " + expected;
            return false;
        }
    }
    return true;
}
