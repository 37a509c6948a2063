// A spin a mesh renderer adds where it is drawn: the mesh turns about an axis of its object's own
// frame at a constant rate on game time (slow motion slows it, time scale 0 stops it). Nothing
// turns between frames: the object's transform keeps its authored rotation, so the spin costs
// nothing in a frame that is not drawn, moves no collider and is seen by no code that reads
// transforms. For purely decorative motion (a coin's face); a spin that something collides with
// or reads stays a transform spin (TransformRotator).
//
// Content: the MeshRenderer field "spin": {"axis": [x, y, z], "speed": degrees per second}.
// Both keys are required; the axis must have a direction and the speed lie within
// +-MAX_SPEED (a positive speed turns anticlockwise looking down the axis, as a positive Euler
// angle does).
#pragma once

#include "engine/content/FieldCodec.h"
#include "engine/math/Math.h"

namespace engine {

class Transform;

struct DrawnSpin {
    static constexpr float MAX_SPEED = 3600.0f;

    /// Unit length once read from content (code setting it directly should pass a unit axis).
    Vec3 axis{0, 1, 0};
    /// Degrees per second; 0 draws the object as it stands.
    float speed = 0;

    bool turning() const { return speed != 0; }
    /// The angle turned at game time `seconds`, in [0, 360) degrees (-360, 0] for a negative speed.
    float AngleAt(double seconds) const;
    /// The world matrix of `t` drawn turned at game time `seconds`: its local rotation followed
    /// by the spin, under its position and scale, in its parent's world matrix. Call it inside a
    /// world pass (Transform::BeginWorldPass), as the render gather does.
    Mat4 WorldMatrix(const Transform& t, double seconds) const;
};

template <>
struct FieldCodec<DrawnSpin> {
    static bool Read(const nlohmann::json& v, DrawnSpin& out, ReadContext& ctx);
};

}  // namespace engine
