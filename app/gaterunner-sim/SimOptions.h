// Command line of the headless simulator.
#pragma once

#include <string>

struct SimOptions {
    std::string scene;  // empty: the default start scene
    int frames = 600;
    bool framesGiven = false;
    bool shotEveryGiven = false;
    float dt = 1.0f / 60.0f;
    int seed = 1;
    std::string shotsDir;  // empty: no screenshots
    int shotEvery = 60;
    bool start = false;  // press the main menu's start control once it is shown
    std::string player = "idle";
    bool demo = false;
    int width = 540;
    int height = 960;
    bool help = false;
};

/// Parses argv; false with a message in `error` on a bad or unknown option.
bool ParseSimOptions(int argc, char** argv, SimOptions& out, std::string& error);
const char* SimHelpText();
