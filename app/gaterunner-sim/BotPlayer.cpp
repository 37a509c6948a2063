#include "BotPlayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessRunner.h"
#include "game/bonus/BonusPoint.h"
#include "game/characters/Character.h"
#include "game/characters/InputManager.h"
#include "game/race/GameManager.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/ShotManager.h"
#include "game/shooting/Weapon.h"
#include "game/world/Bomb.h"
#include "game/world/HitListener.h"
#include "game/world/MultiTargetDoor.h"
#include "game/world/Obstacle.h"
#include "game/world/World.h"

using engine::Vec2;
using engine::Vec3;

namespace {

/// The rival is worth a shot once it is at least this far ahead (a bullet never flies back).
constexpr float MIN_LEAD = 1;
/// Offsets (sideways towards the bot, ahead) from the rival's spot that still land within its
/// jump distance, tried in order.
const Vec2 NEAR_MISSES[] = {{0, 0}, {0.6f, 0.4f}, {1.0f, 0.8f}, {1.2f, 1.2f}, {1.3f, 1.4f}};
/// A wheel point grown at least this far counts as shown.
constexpr float SHOWN_SCALE = 0.9f;
/// Gates are looked for this far ahead, within this distance of the bot's lane.
constexpr float GATE_REACH = 30;
constexpr float LANE_HALF_WIDTH = 1.5f;
/// Targets other than the rival are shot between these distances ahead.
constexpr float TARGET_NEAR = 7;
constexpr float TARGET_FAR = 32;
/// The arc ends close enough to the aim point.
constexpr float HIT_TOLERANCE = 0.8f;
/// The drag gives up after this many frames (the release still fires).
constexpr int MAX_AIM_FRAMES = 90;
/// A rival stopped by a hit for at least this long is left alone for now.
constexpr float STOPPED_FOR = 0.35f;
/// Aim that is this close to the wanted one counts as settled.
constexpr float AIM_SETTLED = 0.004f;

class Bot : public SimPlayer {
public:
    explicit Bot(float frameTime) : m_frameTime(frameTime) {}

    void BeforeFrame(engine::HeadlessRunner& runner, int) override {
        engine::ScriptedInput& input = runner.input();
        GameManager* gm = GameManager::instance.get();
        Character* me = gm ? gm->player.get() : nullptr;
        // The race is decided once the player reaches its end, but the input stays on through
        // the bonus finale: the bot shoots the wheel then.
        const bool playing = me && gm->inputEnabled() && ShotManager::instance && InputManager::instance;
        if (!playing) {
            if (m_held) Release(input);
            return;
        }
        if (!m_held) {
            if (!me->CanShot() || !me->weapon()) return;
            if (!ChooseTarget(*gm, *me, runner.scene())) return;
            m_pointer = Vec2(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.35f);
            input.Press(m_pointer);
            m_held = true;
            m_heldFrames = 0;
            m_settledFrames = 0;
            return;
        }
        ++m_heldFrames;
        const std::optional<Vec3> target = ChooseTarget(*gm, *me, runner.scene());
        if (!target) {
            Release(input);
            return;
        }
        const Vec2 wanted = AimFor(*me, *target);
        const Vec2 delta = wanted - me->aimInput;
        if (ArcEndsNear(*target) || m_heldFrames >= MAX_AIM_FRAMES ||
            (std::abs(delta.x) < AIM_SETTLED && std::abs(delta.y) < AIM_SETTLED && ++m_settledFrames >= 3)) {
            Release(input);
            return;
        }
        // The input turns pixels into aim: pixels / dpi x real frame time x sensitivity.
        const InputManager& im = *InputManager::instance;
        const float pixelsPerAim = im.dpi / (m_frameTime * std::max(im.inputSensitivy, 1e-3f));
        m_pointer += delta * pixelsPerAim;
        input.Move(m_pointer);
    }

private:
    void Release(engine::ScriptedInput& input) {
        input.Release(m_pointer);
        m_held = false;
    }

    /// Launch speed of the racer's bullet for a centred aim.
    static float LaunchSpeed(const Character& me) {
        const Bullet* bullet = me.weapon() ? me.weapon()->bullet.get() : nullptr;
        const engine::Rigidbody* body = bullet ? bullet->GetComponent<engine::Rigidbody>() : nullptr;
        if (!bullet || !body || body->mass <= 0) return 0;
        return bullet->shotForce / body->mass * engine::Time::fixedDeltaTime() /
               std::max(engine::Time::timeScale(), 1e-3f);
    }

    /// Where to put the shot: the rival where it will be when the bullet arrives, or else the
    /// nearest unhit target ahead.
    std::optional<Vec3> ChooseTarget(const GameManager& gm, const Character& me,
                                     const engine::Scene& scene) const {
        const Vec3 muzzle = me.shotOffset();
        const float speed = LaunchSpeed(me);
        if (speed <= 0) return std::nullopt;
        if (gm.raceFinished) return BonusTarget(scene);
        // A closed gate in the bot's lane comes first: nothing else matters while it holds.
        if (const std::optional<Vec3> t = GateTarget(me, scene)) return t;
        // A rival that has just been stopped stays stopped a while: meanwhile the bot shoots
        // whatever else is ahead.
        const Character* rival = gm.ai.get();
        const bool rivalStopped = rival && rival->disableMoveUntil > engine::Time::time() + STOPPED_FOR;
        if (rival && !rivalStopped) {
            const Vec3 at = rival->transform().position();
            const engine::Rigidbody* body = rival->rigidbody();
            const float vz = body ? body->velocity().z : 0;
            const float lead = at.z - muzzle.z;
            if (lead >= MIN_LEAD && speed > vz + 1) {
                const float flight = lead / (speed - vz);
                const Vec3 where(at.x, at.y, at.z + vz * flight);
                // An explosion reaches a racer a little way off, so a rival running alongside
                // can still be caught by a shot that lands between the lanes, just ahead of it.
                const float towardsMe = muzzle.x < where.x ? -1.0f : 1.0f;
                for (const Vec2& off : NEAR_MISSES) {
                    const Vec3 p(where.x + towardsMe * off.x, where.y, where.z + off.y);
                    if (Reachable(me, p)) return p;
                }
            }
        }
        std::optional<Vec3> best;
        for (const HitListener* target : World::hitListeners) {
            if (target->hitCount > 0 || !target->sceneObject().activeInHierarchy()) continue;
            if (const Bomb* bomb = target->GetComponent<Bomb>(); bomb && bomb->exploded) continue;
            // Aim at what can be seen of it: its first collider, not its (often ground-level) root.
            const engine::Collider* body = target->GetComponentInChildren<engine::Collider>();
            const Vec3 p = (body ? body->transform() : target->transform()).position();
            const float ahead = p.z - muzzle.z;
            if (ahead < TARGET_NEAR || ahead > TARGET_FAR) continue;
            if (!best || p.z < best->z) best = p;
        }
        return best;
    }

    /// The highest-valued point of the bonus wheel that is shown and not yet knocked out.
    static std::optional<Vec3> BonusTarget(const engine::Scene& scene) {
        const BonusPoint* best = nullptr;
        for (const BonusPoint* p : scene.FindObjectsOfType<BonusPoint>()) {
            if (p->wasHit() || p->transform().localScale().x < SHOWN_SCALE) continue;
            if (!best || p->value > best->value) best = p;
        }
        if (!best) return std::nullopt;
        const engine::Collider* body = best->GetComponentInChildren<engine::Collider>();
        return (body ? body->transform() : best->transform()).position();
    }

    /// The nearest target still to shoot on the nearest closed gate ahead in the bot's lane,
    /// as a player sees it: an unlit target.
    static std::optional<Vec3> GateTarget(const Character& me, const engine::Scene& scene) {
        const Vec3 at = me.transform().position();
        const Obstacle* gate = nullptr;
        for (const Obstacle* o : scene.FindObjectsOfType<Obstacle>()) {
            const Vec3 p = o->transform().position();
            if (o->opened() || std::abs(p.x - at.x) > LANE_HALF_WIDTH) continue;
            if (p.z < at.z || p.z - at.z > GATE_REACH) continue;
            if (!gate || p.z < gate->transform().position().z) gate = o;
        }
        if (!gate || !gate->targets()) return std::nullopt;
        const MultiTargetDoor* door = gate->GetComponent<MultiTargetDoor>();
        const bool bySwitch = door && door->doorType == MultiTargetDoor::DoorType::AllSwitch;
        std::optional<Vec3> best;
        for (const engine::Ref<HitListener>& ref : *gate->targets()) {
            const HitListener* t = ref.get();
            if (!t || !t->sceneObject().activeSelf()) continue;
            if (bySwitch ? t->switchValue : t->hitCount > 0) continue;
            const engine::Collider* body = t->GetComponentInChildren<engine::Collider>();
            const Vec3 p = (body ? body->transform() : t->transform()).position();
            if (!best || std::abs(p.x - at.x) < std::abs(best->x - at.x)) best = p;
        }
        return best;
    }

    /// The aim whose arc passes through the target on flat ground (no drag, no obstacles):
    /// the arc the game draws tells whether something is in the way.
    static Vec2 AimFor(const Character& me, const Vec3& target) {
        const Vec2 aim = UnclampedAimFor(me, target);
        return Vec2(std::clamp(aim.x, me.aimLimitX.min, me.aimLimitX.max),
                    std::clamp(aim.y, me.aimLimitY.min, me.aimLimitY.max));
    }
    static bool Reachable(const Character& me, const Vec3& target) {
        const Vec2 aim = UnclampedAimFor(me, target);
        return std::abs(aim.x) <= std::min(1.0f, me.aimLimitX.max) && aim.y >= me.aimLimitY.min &&
               aim.y <= std::min(1.0f, me.aimLimitY.max);
    }
    static Vec2 UnclampedAimFor(const Character& me, const Vec3& target) {
        const Vec3 muzzle = me.shotOffset();
        const float speed = std::max(LaunchSpeed(me), 1e-3f);
        const float g = -engine::Physics::gravity().y;
        const float dz = std::max(target.z - muzzle.z, 0.5f);
        const float t = dz / speed;
        const float ay = (target.y - muzzle.y + 0.5f * g * t * t) / (speed * t);
        const float ax = (target.x - muzzle.x) / (speed * t);
        return Vec2(ax, ay);
    }

    static bool ArcEndsNear(const Vec3& target) {
        const ShotManager& sm = *ShotManager::instance;
        if (sm.trajectoryPoints().empty() || !sm.drawLastPoint()) return false;
        const Vec3 end = sm.lastPoint();
        const float dx = end.x - target.x, dz = end.z - target.z;
        return dx * dx + dz * dz < HIT_TOLERANCE * HIT_TOLERANCE;
    }

    float m_frameTime;
    Vec2 m_pointer{0, 0};
    bool m_held = false;
    int m_heldFrames = 0;
    int m_settledFrames = 0;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeBot(float frameTime) {
    return std::make_unique<Bot>(frameTime);
}
