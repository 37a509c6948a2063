// The player models' skill table: how quickly a person reacts, how long a drag takes, how far
// from the aim point the shot lands, whether they lead a moving target and how often they
// hesitate. The README lists the same table for designers.
#pragma once

#include <string>
#include <vector>

struct PlayerProfile {
    std::string name;
    /// Seconds from seeing something to shoot (with a loaded gun) to pressing.
    float reactionSeconds = 0.4f;
    /// Seconds from press to release, about (each drag varies by up to a fifth either way).
    float dragSeconds = 0.5f;
    /// The fastest the finger moves over the glass, inches per second.
    float fingerSpeed = 6;
    /// How far the arc's end is steered from what is aimed at: the RMS distance, metres.
    float landingSpread = 0.6f;
    /// Aims where a running rival will be when the shot arrives, rather than where it is.
    bool leads = false;
    /// Chance that a press is put off by a moment's doubt (half a second to a second and a half).
    float hesitation = 0.1f;
};

/// expert, skilled, average, casual, in that order.
const std::vector<PlayerProfile>& PlayerProfiles();
/// The profile named `name` ("bot" alone is the expert), or nullptr.
const PlayerProfile* FindPlayerProfile(const std::string& name);
