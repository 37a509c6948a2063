// The input one headless run got, frame by frame, with what is needed to run it again the same
// way: scene, level, seed, frame time and screen size. Written by --record, played back by
// --player replay:FILE. Same content and recording: same run, to the bit.
//
//     {"format": "gaterunner-input", "version": 1, "scene": "scenes/game.json", "level": 1,
//      "levelFile": "", "seed": 1, "dt": 0.016666668, "size": [540, 960], "frames": 1320,
//      "events": [{"frame": 31, "type": "down", "x": 270, "y": 212.5, "button": 0}, ...]}
//
// The player record the run starts from is not part of it: replay with a data folder holding
// the same store (or none, as a fresh run has): the record, and whether the rival-lead hint has
// been shown, which changes what the screen shows. Frames count from 1; an event is sampled at
// the start of its frame. Types: down, move, up (pixels, origin bottom-left), key-down, key-up
// (with "key": "Space").
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

struct InputRecording {
    static constexpr const char* FORMAT = "gaterunner-input";
    static constexpr int VERSION = 1;

    struct FrameEvent {
        int frame = 0;
        engine::InputEvent event;
    };

    std::string scene;
    int level = 0;  // the level played; 0: none was loaded
    std::string levelFile;
    int seed = 1;
    float dt = 1.0f / 60.0f;
    int width = 540;
    int height = 960;
    int frames = 0;                  // frames the recorded run lasted
    std::vector<FrameEvent> events;  // in frame order

    /// Writes the file (a temporary file, then a rename); false with a reason.
    bool Save(const std::string& path, std::string& error) const;
    /// Reads a file written by Save; false with a reason naming the file and what is wrong.
    static bool Load(const std::string& path, InputRecording& out, std::string& error);
};
