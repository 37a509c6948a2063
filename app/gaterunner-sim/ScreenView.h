// What the screen shows a player at one moment: the things in the camera's view with where they
// stand, the arc the game draws while aiming and its end marker, which targets are lit, whether
// the gun shows a loaded bullet, and which windows are up. The player models read this and
// nothing else of the game: no physics constants, input settings, timers or wiring.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class HeadlessRunner;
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
    engine::Vec3 world{0, 0, 0};
    /// Pixels, origin bottom-left.
    engine::Vec2 screen{0, 0};
    /// A target drawn lit (switched on, or counted).
    bool lit = false;
    /// For gate targets: the index of the gate in ScreenView::gates.
    int gate = -1;
    /// The number written on a wheel point.
    int value = 0;
};

struct SeenGate {
    engine::Vec3 world{0, 0, 0};
    engine::Vec2 screen{0, 0};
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
    engine::Vec3 me{0, 0, 0};
    /// Where the gun is drawn.
    engine::Vec3 gun{0, 0, 0};
    bool gunLoaded = false;

    /// The drawn arc: the dots in view, in their order along the flight, and the end marker.
    std::vector<engine::Vec3> arcDots;
    std::vector<engine::Vec2> arcDotsScreen;
    bool arcEndShown = false;
    engine::Vec3 arcEnd{0, 0, 0};
    engine::Vec2 arcEndScreen{0, 0};

    std::vector<SeenThing> things;
    std::vector<SeenGate> gates;

    /// Where a world point appears on the screen (pixels, origin bottom-left); false behind the
    /// camera. What a person judges by eye.
    bool ToScreen(const engine::Vec3& world, engine::Vec2& screen) const;
    bool OnScreen(const engine::Vec2& screen) const {
        return screen.x >= 0 && screen.y >= 0 && screen.x <= static_cast<float>(width) &&
               screen.y <= static_cast<float>(height);
    }

    /// The camera's world-to-clip matrix of this frame (for ToScreen).
    engine::Mat4 viewProjection{1.0f};
};

/// Looks at the scene as it stands before the next frame.
void CaptureScreenView(engine::HeadlessRunner& runner, ScreenView& out);
