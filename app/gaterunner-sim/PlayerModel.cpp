#include "PlayerModel.h"

#include <algorithm>
#include <cmath>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;

namespace {

using Kind = SeenThing::Kind;

/// A gate this far ahead in the racer's own lane is the next thing to open.
constexpr float GATE_REACH = 26;
/// Half the width of a lane: a gate or target this close to the racer's x is in its lane.
constexpr float LANE_HALF_WIDTH = 1.6f;
/// The rival is worth a shot once it is this far ahead, and not beyond this.
constexpr float RIVAL_NEAR = 3, RIVAL_FAR = 32;
/// A shot that lands this far to the rival's side of the course, towards the shooter, still
/// stops it (a blast reaches a little way) and needs less of a sideways aim.
constexpr float RIVAL_INSIDE = 1.0f;
/// A rival whose seen speed is below this stands.
constexpr float STANDING_SPEED = 0.6f;
/// Sightings of the rival kept for its speed, seconds.
constexpr float RIVAL_MEMORY = 0.4f;
/// A shot is followed this long to learn how fast shots fly.
constexpr float SHOT_WATCH = 0.2f;
/// Where a drag begins: a thumb's comfortable spot, as fractions of the screen.
constexpr float PRESS_X_MIN = 0.4f, PRESS_X_MAX = 0.6f, PRESS_Y_MIN = 0.22f, PRESS_Y_MAX = 0.38f;
/// Past its plan a drag closes in on the aim point as if this part of a drag were left.
constexpr float FINE_CLOSE = 0.35f;
/// The longest a drag goes on past its plan before the finger lets go anyway.
constexpr float GIVE_UP_SECONDS = 0.7f;
/// The profile's landing spread is for a target this far away (metres); nearer and farther ones
/// scale it, within these bounds.
constexpr float SPREAD_DISTANCE = 15, SPREAD_SCALE_MIN = 0.5f, SPREAD_SCALE_MAX = 1.5f;
/// Screen distance at which the arc reads as on the aim point, pixels.
constexpr float SHARP_PIXELS = 3;
/// With no arc drawn (something right in front takes the shot) the finger lifts the aim at this
/// many inches per second, and lets go after this long.
constexpr float BLIND_LIFT = 0.5f;
constexpr float BLIND_SECONDS = 0.35f;

float Flat(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

PlayerModel::PlayerModel(PlayerProfile profile, float frameTime, uint32_t seed)
    : m_profile(std::move(profile)), m_frameTime(frameTime), m_state(seed * 2654435761u + 0x9e3779b9u) {
    if (m_state == 0) m_state = 1;
    for (int i = 0; i < 8; ++i) Uniform();
}

// xorshift32 and plain arithmetic only: the same numbers on every platform and compiler.
float PlayerModel::Uniform() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state >> 8) * (1.0f / 16777216.0f);
}

float PlayerModel::Uniform(float a, float b) {
    return a + (b - a) * Uniform();
}

float PlayerModel::Normal() {
    // Four uniforms summed: close enough to a bell for a hand's error, and no transcendentals.
    // (One draw a statement: the order in which a compiler evaluates operands is its own.)
    float s = Uniform();
    s += Uniform();
    s += Uniform();
    s += Uniform();
    return (s - 2.0f) * 1.7320508f;
}

void PlayerModel::Watch(const ScreenView& view) {
    // The rival's speed, from where it was seen over the last moments.
    const SeenThing* rival = nullptr;
    for (const SeenThing& t : view.things)
        if (t.kind == Kind::Rival) rival = &t;
    if (!rival) {
        m_rival.clear();
    } else {
        m_rival.push_back({m_now, rival->world});
        while (m_rival.size() > 2 && m_now - m_rival.front().time > RIVAL_MEMORY) m_rival.pop_front();
        const Sighting& first = m_rival.front();
        const float span = m_now - first.time;
        if (span > 0.1f) m_rivalVelocity = (rival->world - first.at) / span;
        m_rivalStands = span > 0.1f && std::abs(m_rivalVelocity.z) < STANDING_SPEED;
    }

    // How fast its own shots fly: a new shot seen leaving the gun is followed for a moment.
    for (const SeenThing& t : view.things) {
        if (t.kind != Kind::Bullet) continue;
        if (std::find(m_bulletsSeen.begin(), m_bulletsSeen.end(), t.id) != m_bulletsSeen.end()) continue;
        m_bulletsSeen.push_back(t.id);
        if (Flat(t.world, view.gun) < 3) m_shotsInFlight.push_back({t.id, m_now, t.world});
    }
    for (auto it = m_shotsInFlight.begin(); it != m_shotsInFlight.end();) {
        const SeenThing* now = nullptr;
        for (const SeenThing& t : view.things)
            if (t.kind == Kind::Bullet && t.id == it->id) now = &t;
        const float watched = m_now - it->since;
        if (now && watched >= SHOT_WATCH) {
            const float speed = Flat(now->world, it->from) / watched;
            if (speed > 1) m_shotSpeed = 0.5f * m_shotSpeed + 0.5f * speed;
        }
        if (!now || watched >= SHOT_WATCH)
            it = m_shotsInFlight.erase(it);
        else
            ++it;
    }
    // Pooled shots come back under the same identity: forget the ones no longer in flight.
    m_bulletsSeen.erase(std::remove_if(m_bulletsSeen.begin(), m_bulletsSeen.end(),
                                       [&](uint64_t id) {
                                           for (const SeenThing& t : view.things)
                                               if (t.kind == Kind::Bullet && t.id == id) return false;
                                           return true;
                                       }),
                        m_bulletsSeen.end());
}

std::optional<PlayerModel::Aim> PlayerModel::WheelAim(const ScreenView& view) const {
    const SeenThing* best = nullptr;
    for (const SeenThing& t : view.things) {
        if (t.kind != Kind::WheelPoint || t.world.z < view.me.z + 2) continue;
        if (!best || t.value > best->value) best = &t;
    }
    if (!best) return std::nullopt;
    return Aim{best->id, best->world, true};
}

std::optional<PlayerModel::Aim> PlayerModel::GateAim(const ScreenView& view) const {
    int gate = -1;
    for (size_t i = 0; i < view.gates.size(); ++i) {
        const SeenGate& g = view.gates[i];
        if (g.open || std::abs(g.world.x - view.me.x) > LANE_HALF_WIDTH) continue;
        if (g.world.z < view.me.z - 0.5f || g.world.z - view.me.z > GATE_REACH) continue;
        if (gate < 0 || g.world.z < view.gates[static_cast<size_t>(gate)].world.z) gate = static_cast<int>(i);
    }
    if (gate < 0) return std::nullopt;
    const SeenGate& g = view.gates[static_cast<size_t>(gate)];
    // The gate's own targets first; the one it was aiming at while it stays unlit, else the one
    // nearest the lane's middle.
    const SeenThing* best = nullptr;
    for (const SeenThing& t : view.things) {
        if (t.kind != Kind::GateTarget || t.gate != gate || t.lit) continue;
        if (m_held && t.id == m_aim.id) return Aim{t.id, t.world, true};
        if (!best || std::abs(t.world.x - view.me.x) < std::abs(best->world.x - view.me.x)) best = &t;
    }
    // A gate with nothing of its own left to shoot: whatever unlit target stands on this side
    // of the course between here and just past the gate.
    if (!best)
        for (const SeenThing& t : view.things) {
            if (t.kind != Kind::Target || t.lit || (t.world.x < 0) != (view.me.x < 0)) continue;
            if (t.world.z < view.me.z + 3 || t.world.z > g.world.z + 6) continue;
            if (!best || t.world.z < best->world.z) best = &t;
        }
    if (!best) return std::nullopt;
    return Aim{best->id, best->world, true};
}

std::optional<PlayerModel::Aim> PlayerModel::RivalAim(const ScreenView& view) const {
    for (const SeenThing& t : view.things) {
        if (t.kind != Kind::Rival) continue;
        const float ahead = t.world.z - view.gun.z;
        if (ahead < RIVAL_NEAR || ahead > RIVAL_FAR) return std::nullopt;
        Vec3 at = t.world;
        if (m_profile.leads && !m_rivalStands) {
            // Where it will be when the shot gets there: two rounds of distance over shot speed.
            for (int i = 0; i < 2; ++i) at = t.world + m_rivalVelocity * (Flat(at, view.gun) / m_shotSpeed);
        }
        at.x += at.x > view.gun.x ? -RIVAL_INSIDE : RIVAL_INSIDE;
        return Aim{t.id, at, false};
    }
    return std::nullopt;
}

std::optional<PlayerModel::Aim> PlayerModel::Follow(const ScreenView& view) const {
    for (const SeenThing& t : view.things) {
        if (t.id != m_aim.id) continue;
        if (t.kind == Kind::Rival) return RivalAim(view);
        if (t.lit || (t.gate >= 0 && view.gates[static_cast<size_t>(t.gate)].open)) return std::nullopt;
        return Aim{t.id, t.world, true};
    }
    return std::nullopt;
}

std::optional<PlayerModel::Aim> PlayerModel::Choose(const ScreenView& view) const {
    if (view.bonus) return WheelAim(view);
    if (std::optional<Aim> a = GateAim(view)) return a;
    return RivalAim(view);
}

void PlayerModel::Look(const ScreenView& view, std::vector<PointerAction>& actions) {
    m_now += m_frameTime;
    actions.clear();
    if (!view.haveMe) return;
    Watch(view);
    if (!view.playing) {
        if (m_held) {
            ++m_stats.releases["covered"];
            Release(actions);
        }
        m_readyFor = 0;
        return;
    }
    if (m_held) {
        Drag(view, actions);
        return;
    }
    const std::optional<Aim> aim = view.gunLoaded ? Choose(view) : std::nullopt;
    if (!aim) {
        m_readyFor = 0;
        return;
    }
    if (aim->id != m_readyFor) {
        // Something new to shoot: a moment to see it, and now and then a moment's doubt.
        m_readyFor = aim->id;
        m_pressAt = m_now + m_profile.reactionSeconds * Uniform(0.8f, 1.25f);
        if (Uniform() < m_profile.hesitation) m_pressAt += Uniform(0.5f, 1.5f);
    }
    if (m_now + 0.5f * m_frameTime >= m_pressAt) StartDrag(view, *aim, actions);
}

void PlayerModel::StartDrag(const ScreenView& view, const Aim& aim, std::vector<PointerAction>& actions) {
    m_held = true;
    m_aim = aim;
    // Each axis gets spread / sqrt(2), so the distance off the aim point has the profile's RMS;
    // a hand errs by an angle, so a nearer target is missed by less and a farther one by more.
    m_spreadScale = std::clamp(Flat(aim.point, view.gun) / SPREAD_DISTANCE, SPREAD_SCALE_MIN, SPREAD_SCALE_MAX);
    // One draw a statement, so every compiler draws them in the same order.
    const float errorX = Normal();
    const float errorY = Normal();
    m_offset = Vec2(errorX, errorY) * (m_profile.landingSpread * m_spreadScale * 0.70710678f);
    const float pressX = Uniform(PRESS_X_MIN, PRESS_X_MAX);
    const float pressY = Uniform(PRESS_Y_MIN, PRESS_Y_MAX);
    m_pointer = Vec2(static_cast<float>(view.width) * pressX, static_cast<float>(view.height) * pressY);
    m_pressedAt = m_now;
    // The sweep takes about two thirds of the drag; the last third goes on small corrections.
    m_planEnd = m_now + m_profile.dragSeconds * Uniform(0.55f, 0.8f);
    m_lastSeen = false;
    m_lastMove = Vec2(0, 0);
    m_blind = 0;
    actions.push_back({PointerAction::Kind::Press, m_pointer});
}

void PlayerModel::Drag(const ScreenView& view, std::vector<PointerAction>& actions) {
    // What it aims at now (a running rival moves on), and the point its own error makes of it.
    const std::optional<Aim> again = Follow(view);
    if (again) m_aim.point = again->point;
    const bool lost = !again;
    Vec3 wanted = m_aim.point;
    if (m_aim.upright)
        wanted += Vec3(m_offset.x, m_offset.y, 0);
    else
        wanted += Vec3(m_offset.x, 0, m_offset.y);

    Vec2 wantedOnScreen;
    const bool wantedSeen = view.ToScreen(wanted, wantedOnScreen);
    // Where the eye finds the arc against what it aims at: for a board or a wheel point, where
    // the arc passes its distance (over it, under it, beside it), unless the arc comes down
    // short of it; for a spot on the ground, the end marker. With no marker in view, where the
    // dots leave the screen.
    const bool marker = view.arcEndShown;
    bool anyArc = marker || !view.arcDotsScreen.empty();
    Vec2 end = marker ? view.arcEndScreen : (anyArc ? view.arcDotsScreen.back() : Vec2(0, 0));
    Vec3 endWorld = marker ? view.arcEnd : Vec3(0, 0, 0);
    if (m_aim.upright && !(marker && view.arcEnd.z < wanted.z - 0.3f)) {
        const std::vector<Vec3>& dots = view.arcDots;
        for (size_t i = 1; i < dots.size(); ++i) {
            if (dots[i - 1].z > wanted.z || dots[i].z < wanted.z) continue;
            const float span = dots[i].z - dots[i - 1].z;
            const float f = span > 1e-4f ? (wanted.z - dots[i - 1].z) / span : 0;
            end = view.arcDotsScreen[i - 1] + (view.arcDotsScreen[i] - view.arcDotsScreen[i - 1]) * f;
            endWorld = dots[i - 1] + (dots[i] - dots[i - 1]) * f;
            anyArc = true;
            break;
        }
    }

    const float late = m_now - m_planEnd;
    const float miss = marker ? (m_aim.upright ? glm::length(endWorld - wanted) : Flat(endWorld, wanted)) : 1e9f;
    // The eye tells a few pixels apart at best: far away that is more than the hand's own error.
    float tolerance = std::max(0.06f, 0.3f * m_profile.landingSpread * m_spreadScale);
    Vec2 aside;
    if (wantedSeen && view.ToScreen(wanted + Vec3(0.1f, 0, 0), aside)) {
        const float pixelsPerTenth = glm::length(aside - wantedOnScreen);
        if (pixelsPerTenth > 1e-3f) tolerance = std::max(tolerance, SHARP_PIXELS * 0.1f / pixelsPerTenth);
    }
    const bool onTarget = marker && miss <= tolerance;
    const bool closeEnough = marker && miss <= 3 * tolerance && late >= 0.5f * m_profile.dragSeconds;
    m_blind = anyArc ? 0 : m_blind + m_frameTime;
    const bool aimed = (late >= -0.5f * m_frameTime && onTarget) || closeEnough;
    const char* why = aimed                      ? "aimed"
                      : lost                     ? "lost"
                      : !wantedSeen              ? "unseen"
                      : late >= GIVE_UP_SECONDS  ? "gaveUp"
                      : m_blind >= BLIND_SECONDS ? "blind"
                                                 : nullptr;
    if (why) {
        ++m_stats.releases[why];
        if (aimed)
            m_stats.landingErrors.push_back(
                (m_aim.upright ? glm::length(endWorld - m_aim.point) : Flat(endWorld, m_aim.point)) / m_spreadScale);
        Release(actions);
        return;
    }

    Vec2 move(0, 0);
    if (anyArc) {
        const Vec2 missOnScreen = wantedOnScreen - end;
        // Learn how the end follows the finger from the last move (relative to the aim point, so
        // the camera's own motion cancels out).
        if (m_lastSeen) {
            const Vec2 change = m_lastMiss - missOnScreen;
            for (int axis = 0; axis < 2; ++axis) {
                const float moved = axis == 0 ? m_lastMove.x : m_lastMove.y;
                if (std::abs(moved) < 2) continue;
                const float ratio = (axis == 0 ? change.x : change.y) / moved;
                if (ratio > 0.05f && ratio < 40) {
                    float& g = axis == 0 ? m_gain.x : m_gain.y;
                    g = 0.6f * g + 0.4f * ratio;
                }
            }
        }
        m_lastSeen = true;
        m_lastMiss = missOnScreen;
        // Spread the correction over the time the drag still has, and close in steadily after it.
        const float left = std::max(m_planEnd - m_now, FINE_CLOSE * m_profile.dragSeconds);
        const float part = std::min(1.0f, m_frameTime / left);
        move = Vec2(missOnScreen.x / m_gain.x, missOnScreen.y / m_gain.y) * part;
    } else {
        // No arc in sight: something right ahead swallows it; lift it a little.
        m_lastSeen = false;
        move = Vec2(0, BLIND_LIFT * view.pixelsPerInch * m_frameTime);
    }
    const float fastest = m_profile.fingerSpeed * view.pixelsPerInch * m_frameTime;
    const float length = glm::length(move);
    if (length > fastest) move *= fastest / length;
    const Vec2 before = m_pointer;
    m_pointer.x = std::clamp(m_pointer.x + move.x, 1.0f, static_cast<float>(view.width) - 1);
    m_pointer.y = std::clamp(m_pointer.y + move.y, 1.0f, static_cast<float>(view.height) - 1);
    m_lastMove = m_pointer - before;
    if (m_lastMove.x != 0 || m_lastMove.y != 0) actions.push_back({PointerAction::Kind::Move, m_pointer});
}

void PlayerModel::Release(std::vector<PointerAction>& actions) {
    actions.push_back({PointerAction::Kind::Release, m_pointer});
    m_held = false;
    m_readyFor = 0;
    ++m_stats.shots;
    m_stats.holdSeconds.push_back(m_now - m_pressedAt);
}
