// Command line of the headless simulator.
#pragma once

#include <string>
#include <vector>

/// One picture to take: at the first frame whose game time reaches `seconds`, or at the end of
/// the run when `atEnd`.
struct ScreenshotRequest {
    std::string file;
    float seconds = 0;
    bool atEnd = true;
};

/// What the command line accepts; a recording's settings are held to the same ranges.
namespace sim_limits {
inline constexpr float MIN_DT = 1e-4f, MAX_DT = 1.0f;
inline constexpr int MIN_SIZE = 16, MAX_SIZE = 8192;
inline constexpr int MAX_LEVEL = 100000;
inline constexpr int MAX_FRAMES = 100000000;
}  // namespace sim_limits

struct PlayerProfile;

struct SimOptions {
    std::string scene;      // empty: the default start scene
    int level = 0;          // 0: the level the scene would play (the stored one)
    std::string levelFile;  // a level template from anywhere; empty: the scene's levels
    std::string player = "idle";  // "idle", "bot", "bot:NAME" or "replay:FILE"
    std::string recordFile;       // empty: no recording
    float seconds = 180;          // game-time limit
    bool secondsGiven = false;
    int frames = 0;  // frame limit; 0: none
    float dt = 1.0f / 60.0f;
    bool dtGiven = false;
    int seed = 1;
    bool seedGiven = false;
    std::string dataDir;  // empty: the usual user data folder
    std::vector<ScreenshotRequest> screenshots;
    std::string shotsDir;  // a series of pictures into this folder
    float shotEvery = 2.0f;  // game seconds between pictures of the series
    bool start = false;      // press the main menu's start control once it is shown
    bool demo = false;
    int width = 540;
    int height = 960;
    bool sizeGiven = false;
    bool help = false;

    /// The replay file of "replay:FILE", else "".
    std::string ReplayFile() const;
    /// The player model of "bot" or "bot:NAME", else nullptr.
    const PlayerProfile* BotProfile() const;
};

/// Parses argv; false with a message in `error` on a bad or unknown option.
bool ParseSimOptions(int argc, char** argv, SimOptions& out, std::string& error);
/// Parses "FILE" or "FILE@SECONDS".
bool ParseScreenshotRequest(const std::string& text, ScreenshotRequest& out);
const char* SimHelpText();
