// What the screen shows a player at one moment: the things in the camera's view with where they
// stand, the arc the game draws while aiming and its end marker, which targets are lit, whether
// the gun shows a loaded bullet, and which windows are up. The player models read this and
// nothing else of the game: no physics constants, input settings, timers or wiring.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Plain vector types only: the player models that read this are built with nothing of the engine
// or the game on their include path.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>

namespace engine {
class Scene;
}

struct SeenThing {
    enum class Kind {
        Rival,       // the other racer
        GateTarget,  // a target mounted on a gate (`gate` says which)
        Target,      // a target standing on its own
        Bomb,
        WheelPoint,  // a point of the bonus wheel, grown in and not yet knocked out
        Bullet,      // a shot in flight
    };
    Kind kind = Kind::Target;
    /// Stable while the thing exists, so a watcher can follow it from frame to frame.
    uint64_t id = 0;
    glm::vec3 world{0, 0, 0};
    /// Pixels, origin bottom-left.
    glm::vec2 screen{0, 0};
    /// A target drawn lit (switched on, or counted).
    bool lit = false;
    /// For gate targets: the index of the gate in ScreenView::gates.
    int gate = -1;
    /// The number written on a wheel point.
    int value = 0;
};

struct SeenGate {
    glm::vec3 world{0, 0, 0};
    glm::vec2 screen{0, 0};
    /// Its door stands open.
    bool open = false;
};

struct ScreenView {
    int width = 0, height = 0;
    /// The screen's own pixels per inch (the device's, not a game setting).
    float pixelsPerInch = 160;
    /// The race is on screen and nothing covers it (no menu, no end window).
    bool playing = false;
    /// The camera shows the bonus finale.
    bool bonus = false;

    /// The player's own racer, which the camera follows.
    bool haveMe = false;
    glm::vec3 me{0, 0, 0};
    /// Where the gun is drawn.
    glm::vec3 gun{0, 0, 0};
    bool gunLoaded = false;

    /// The drawn arc: the dots in view, in their order along the flight, and the end marker.
    std::vector<glm::vec3> arcDots;
    std::vector<glm::vec2> arcDotsScreen;
    bool arcEndShown = false;
    glm::vec3 arcEnd{0, 0, 0};
    glm::vec2 arcEndScreen{0, 0};

    std::vector<SeenThing> things;
    std::vector<SeenGate> gates;

    /// Where a world point appears on the screen (pixels, origin bottom-left); false behind the
    /// camera. What a person judges by eye.
    /// (Inline: the look asks it for every thing and arc dot of every frame.)
    bool ToScreen(const glm::vec3& world, glm::vec2& screen) const {
        const glm::vec4 p = view * glm::vec4(world, 1);
        if (p.z <= 1e-3f) return false;
        const float x = p.x / (p.z * tanHalfFov * aspect), y = p.y / (p.z * tanHalfFov);
        screen = glm::vec2((x * 0.5f + 0.5f) * static_cast<float>(width),
                           (y * 0.5f + 0.5f) * static_cast<float>(height));
        return true;
    }
    bool OnScreen(const glm::vec2& screen) const {
        return screen.x >= 0 && screen.y >= 0 && screen.x <= static_cast<float>(width) &&
               screen.y <= static_cast<float>(height);
    }

    /// The camera of this frame (for ToScreen): world to camera space (x right, y up, z ahead),
    /// the tangent of half its vertical field of view and its aspect.
    glm::mat4 view{1.0f};
    float tanHalfFov = 0.577f;
    float aspect = 0.5625f;
};

/// Looks at the scene as it stands before each frame. It keeps the scene's lists of windows,
/// gates, wheel points and shots (and what it found about each: where it is drawn, the gate it is
/// on) from one frame to the next, and walks the scene again only after objects or components
/// came, went or moved in the hierarchy: a frame costs a look at those few things, not a walk of
/// every object. What it reports is what a fresh walk would report, in the same order.
class ScreenWatch {
public:
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    void Capture(const engine::Scene& scene, ScreenView& out);
    /// How many times the scene has been walked so far (for tests and measurements).
    int walks() const;

private:
    struct Lists;
    std::unique_ptr<Lists> m_lists;
};
