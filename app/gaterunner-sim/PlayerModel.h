// A player model: a person of a given skill playing through the pointer. It looks at what the
// screen shows (ScreenView) before each frame and answers with what its finger does: press, drag
// while watching the drawn arc, release. It knows nothing else of the game. Its doubts and
// errors come from a random generator of its own, so a seed gives the same run and the game's
// own random draws are untouched.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <optional>
#include <vector>

#include "PlayerProfiles.h"
#include "ScreenView.h"

struct PointerAction {
    enum class Kind { Press, Move, Release };
    Kind kind = Kind::Move;
    glm::vec2 at{0, 0};
};

/// What a model measured of its own shots.
struct AimStats {
    int shots = 0;
    /// Press to release of each shot, seconds.
    std::vector<float> holdSeconds;
    /// For shots let go on purpose: the distance from the arc at release (its end marker, or for
    /// a board where it passes the board's distance) to the point aimed at before the model's
    /// own error, metres, as if the target stood 15 m away (the spread scales with distance).
    std::vector<float> landingErrors;
    /// Why each drag ended: "aimed", "lost" (what it aimed at went away), "unseen" (off screen),
    /// "gaveUp" (the arc never settled), "blind" (no arc drawn), "covered" (a window came up).
    std::map<std::string, int> releases;
};

class PlayerModel {
public:
    /// `frameTime`: the real seconds of one frame, the model's only clock.
    PlayerModel(PlayerProfile profile, float frameTime, uint32_t seed);

    /// The pointer actions for the frame about to run, given what the screen shows now.
    void Look(const ScreenView& view, std::vector<PointerAction>& actions);
    const AimStats& stats() const { return m_stats; }
    const PlayerProfile& profile() const { return m_profile; }

private:
    struct Aim {
        uint64_t id = 0;
        glm::vec3 point{0, 0, 0};
        /// Something standing up (a target board, a wheel point): errors fall in its plane.
        bool upright = false;
    };

    float Uniform();                 // [0, 1)
    float Uniform(float a, float b);
    float Normal();                  // mean 0, deviation 1

    void Watch(const ScreenView& view);
    std::optional<Aim> Choose(const ScreenView& view) const;
    /// The thing the drag under way aims at, where it stands now; nullopt once it is gone (out
    /// of view, lit, its gate open).
    std::optional<Aim> Follow(const ScreenView& view) const;
    std::optional<Aim> GateAim(const ScreenView& view) const;
    std::optional<Aim> RivalAim(const ScreenView& view) const;
    std::optional<Aim> WheelAim(const ScreenView& view) const;
    void StartDrag(const ScreenView& view, const Aim& aim, std::vector<PointerAction>& actions);
    void Drag(const ScreenView& view, std::vector<PointerAction>& actions);
    void Release(std::vector<PointerAction>& actions);

    PlayerProfile m_profile;
    float m_frameTime;
    float m_now = 0;
    uint32_t m_state;  // the model's own generator (xorshift)

    // What it has learned by watching.
    struct Sighting {
        float time;
        glm::vec3 at;
    };
    std::deque<Sighting> m_rival;
    glm::vec3 m_rivalVelocity{0, 0, 0};
    bool m_rivalStands = false;
    /// How fast its shots fly, from watching them (a first guess until then).
    float m_shotSpeed = 20;
    struct Tracked {
        uint64_t id;
        float since;
        glm::vec3 from;
    };
    std::vector<Tracked> m_shotsInFlight;
    std::vector<uint64_t> m_bulletsSeen;
    /// How far the arc's end moves on the screen per pixel dragged, per axis.
    glm::vec2 m_gain{1.5f, 1.5f};

    // Getting ready to shoot.
    uint64_t m_readyFor = 0;
    float m_pressAt = -1;

    // The drag under way.
    bool m_held = false;
    Aim m_aim;
    glm::vec2 m_offset{0, 0};
    /// This drag's spread against the profile's (by the target's distance).
    float m_spreadScale = 1;
    glm::vec2 m_pointer{0, 0};
    float m_pressedAt = 0;
    float m_planEnd = 0;
    bool m_lastSeen = false;
    glm::vec2 m_lastMiss{0, 0};
    glm::vec2 m_lastMove{0, 0};
    /// Seconds of this drag with no arc in view.
    float m_blind = 0;

    AimStats m_stats;
};
