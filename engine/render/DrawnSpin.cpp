/*
 * Reads a spin from JSON and, at draw time, turns game time into an angle and the angle into a
 * world matrix. Nothing is carried from frame to frame: the same time and transform give the same
 * matrix. Read normalises the axis once, so WorldMatrix can use it as it stands.
 */
#include "engine/render/DrawnSpin.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"

namespace engine {

// At 90 degrees per second, 3601 seconds make 324090 degrees, which wrap to 90.
float DrawnSpin::AngleAt(double seconds) const {
    // In double and wrapped before it becomes a float, so the angle keeps its precision however
    // long the game has run.
    return static_cast<float>(std::fmod(static_cast<double>(speed) * seconds, 360.0));
}

Mat4 DrawnSpin::WorldMatrix(const Transform& t, double seconds) const {
    // The spin is the right-hand factor, so it acts on the mesh before the local rotation and its
    // axis stays in the object's own frame; swapped, it would turn about the parent's axes.
    const Quat turned = t.localRotation() * AngleAxis(AngleAt(seconds), axis);
    Mat4 local = glm::translate(Mat4(1.0f), t.localPosition());
    local *= glm::mat4_cast(turned);
    // Multiplied in last, the scale acts on the mesh first, so a stretched mesh turns as a rigid
    // shape instead of changing form as it goes round.
    local = glm::scale(local, t.localScale());
    const Transform* p = t.parent();
    return p ? p->passLocalToWorld() * local : local;
}

bool FieldCodec<DrawnSpin>::Read(const nlohmann::json& v, DrawnSpin& out, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.Expected(v, "a spin: {\"axis\": [x, y, z], \"speed\": degrees per second}");
        return false;
    }
    // Filled apart from `out`, which keeps its old value when the read fails.
    DrawnSpin spin;
    bool ok = true, hasAxis = false, hasSpeed = false;
    // A bad field clears ok but the loop goes on, so one read reports the faults of the other
    // fields too.
    for (auto it = v.begin(); it != v.end(); ++it) {
        auto scope = ctx.Enter(it.key());
        if (it.key() == "axis") {
            hasAxis = true;
            Vec3 axis{0, 0, 0};
            if (!ctx.ReadFloats(it.value(), &axis.x, 3, 3, "an axis [x, y, z]")) {
                ok = false;
                continue;
            }
            // Scaled by its largest part first, so neither a huge nor a tiny axis loses its direction.
            const float largest = std::max({std::abs(axis.x), std::abs(axis.y), std::abs(axis.z)});
            if (!(largest > 0)) {
                ctx.Fail(
                    "the spin's axis [0, 0, 0] has no direction: give the axis it turns about, e.g. [0, 1, "
                    "0]");
                ok = false;
                continue;
            }
            // [0, 3e30, 4e30] becomes [0, 0.75, 1] and then [0, 0.6, 0.8]; squaring the raw parts
            // would overflow a float.
            spin.axis = glm::normalize(axis / largest);
        } else if (it.key() == "speed") {
            hasSpeed = true;
            double speed = 0;
            if (!ctx.ReadNumber(it.value(), speed)) {
                ok = false;
                continue;
            }
            // NaN compares false with the limit, so only the isfinite test stops it. The limits
            // themselves are accepted.
            if (!std::isfinite(speed) || std::abs(speed) > DrawnSpin::MAX_SPEED) {
                ctx.Expected(it.value(), "degrees per second between -3600 and 3600");
                ok = false;
                continue;
            }
            spin.speed = static_cast<float>(speed);
        } else {
            ctx.Fail("unknown spin field \"" + it.key() + "\" (a spin has \"axis\" and \"speed\")");
            ok = false;
        }
    }
    // Looked at only when no field failed, so missing keys are not reported on top of other
    // errors.
    if (ok && (!hasAxis || !hasSpeed)) {
        ctx.Fail(!hasAxis
                     ? "the spin has no \"axis\": the [x, y, z] it turns about, in its object's own frame"
                     : "the spin has no \"speed\": degrees per second");
        ok = false;
    }
    if (ok) out = spin;
    return ok;
}

}  // namespace engine
