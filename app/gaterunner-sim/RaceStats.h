// What a race tells a designer, gathered frame by frame in a headless run: when it was decided,
// by how many seconds, how long each racer stood at closed gates and how often each was stopped
// by a shot.
#pragma once

#include <nlohmann/json.hpp>

class RaceStats {
public:
    /// Once a frame, after it ran; `dt` is the game time the frame took.
    void Update(float now, float dt);
    /// Adds decidedAt, margin, heldSeconds and stuns to a run's summary (decidedAt and margin
    /// null while undecided).
    void Report(nlohmann::json& summary) const;

private:
    struct Racer {
        float held = 0;
        int stuns = 0;
        float stunnedUntil = 0;
        float topSpeed = 0;
    };
    Racer m_player, m_ai;
    const void* m_level = nullptr;
    float m_decidedAt = -1;
    float m_margin = 0;
};
