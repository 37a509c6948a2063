/*
 * Measures a built level against what a race needs and returns the problems found, each tied to an
 * object of the level. Check hands the level to a one-use Checker, whose Run finds the layout and
 * the ground first, because later checks measure with them. Gates are matched between the lanes,
 * and each lane is walked along its ground in search of steps too high to climb. CheckFile loads a
 * level and passes it to CheckTemplate, which turns the objects into file positions; Describe does
 * so for a file name and JSON the caller supplies.
 */
#include "game/race/LevelValidator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/bonus/BonusCircle.h"
#include "game/camera/CameraManager.h"
#include "game/characters/Character.h"
#include "game/characters/InputManager.h"
#include "game/common/PoolManager.h"
#include "game/common/tovra/PoolManager.h"
#include "game/race/GameManager.h"
#include "game/race/LevelGround.h"
#include "game/race/LevelLayout.h"
#include "game/race/LevelSourcePosition.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/ShotManager.h"
#include "game/shooting/TimeManager.h"
#include "game/shooting/Weapon.h"
#include "game/world/EffectManager.h"
#include "game/shooting/SlowDownArea.h"
#include "game/world/HitListener.h"
#include "game/world/MultiTargetDoor.h"
#include "game/world/Obstacle.h"
#include "game/world/ObstacleStop.h"

using engine::SceneObject;
using engine::Vec3;
using level_ground::GroundBox;

namespace {

// The stream's default precision of six significant digits hides float noise, so 0.1f prints as
// 0.1.
std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Lengths in messages, to the centimetre.
std::string Metres(float v) {
    // 1.2345 is scaled to 123.45, rounded to 123 and printed as 1.23.
    return Number(std::round(v * 100.0f) / 100.0f);
}

// State for one pass over one level. Run fills m_ground before anything measures with it, WalkLane
// collects into m_steps, and ReportSteps turns those into m_problems. The level is held by
// reference and must outlive the Checker; Run moves the problems out, so an instance serves for a
// single call.
class Checker {
public:
    explicit Checker(const SceneObject& level) : m_level(level) {}

    // The order matters: layout, then ground, then the checks that use them. A missing piece is
    // reported once at the top, and the checks that need it are skipped instead of running on null
    // markers or an empty ground list.
    std::vector<LevelValidator::Problem> Run() {
        const LevelLayout layout = LevelLayout::Find(m_level);
        const std::array<engine::Transform*, 4> markers = layout.markers();
        for (size_t i = 0; i < markers.size(); ++i)
            if (!markers[i])
                Add(&m_level, std::string("no direct child named \"") + LevelLayout::MARKERS[i] +
                                  "\" (the lane markers are direct children of the level root)");
        Character* const player = layout.player;
        Character* const ai = layout.ai;
        if (!player)
            Add(&m_level, "no active racer tagged \"Player\" (an instance of templates/racer_player.json)");
        if (!ai)
            Add(&m_level, "no opponent (a second racer, e.g. an instance of templates/racer_opponent.json)");

        // Ground boxes and the racers' layer masks are both looked up by this number. When the
        // name is unknown the check ends early, with only the layout's problems and this one in
        // the list.
        const int groundLayer = engine::Layers::NameToLayer("Ground");
        if (groundLayer < 0) {
            Add(&m_level, "the scene names no \"Ground\" layer");
            return std::move(m_problems);
        }
        m_ground = level_ground::GroundBoxes(m_level, groundLayer);
        if (m_ground.empty()) Add(&m_level, "no ground: no solid BoxCollider on the \"Ground\" layer");

        for (Character* c : {player, ai})
            if (c) CheckRacer(*c, groundLayer);
        CheckSceneParts();
        CheckWheels();
        CheckWeapons();

        // All four markers are needed together, because gates are judged by comparing the two
        // lanes with each other.
        const bool lanes = markers[0] && markers[1] && markers[2] && markers[3];
        if (lanes) {
            CheckLane("the player's lane", *markers[0], *markers[1]);
            CheckLane("the opponent's lane", *markers[2], *markers[3]);
        }
        // Runs without lanes too, since coins and the making of the Finish can be judged alone;
        // null markers only switch off the test of where the Finish stands, and the result is then
        // NaN.
        const float finishZ = CheckTriggers(lanes ? markers[0] : nullptr, lanes ? markers[1] : nullptr);
        CheckAreas();
        if (lanes) {
            CheckGates(*markers[0], *markers[2]);
            CheckFinale(*markers[1]);
            if (!m_ground.empty()) CheckCoins();
        }
        if (lanes && !m_ground.empty()) {
            // The player runs on past its end marker to the Finish line; the rival stops at its own.
            const float playerEnd = std::isnan(finishZ) ? markers[1]->position().z : finishZ;
            WalkLane(PLAYER_LANE, *markers[0], playerEnd);
            WalkLane(OPPONENT_LANE, *markers[2], markers[3]->position().z);
            ReportSteps();
        }
        // A member is not moved implicitly on return, so the explicit move is what spares a copy
        // of the list.
        return std::move(m_problems);
    }

private:
    // Stores the bare object pointer, which is turned into a position only later, so the level has
    // to stay alive as long as its problems are used.
    void Add(const SceneObject* o, std::string message) { m_problems.push_back({o, std::move(message)}); }

    // GroundTop signals "no ground" with NaN, which compares false with every height, so only
    // isnan can tell it apart.
    bool HasGroundUnder(Vec3 p) const {
        return !m_ground.empty() &&
               !std::isnan(level_ground::GroundTop(m_ground, p, LevelValidator::GROUND_SEARCH_HEIGHT));
    }

    void CheckRacer(const Character& c, int groundLayer) {
        const SceneObject& o = c.sceneObject();
        const std::string who = "racer \"" + o.name + "\"";
        const auto* body = o.GetComponent<engine::Rigidbody>();
        if (!body)
            Add(&o, who + " has no Rigidbody on its own object");
        else if (body->isKinematic)
            Add(&o, who + "'s Rigidbody is kinematic: forces would not move it");
        bool solid = false;
        // One solid collider is enough; further trigger colliders on the racer do no harm to the
        // result.
        for (auto* col : o.GetComponents<engine::Collider>()) solid = solid || !col->isTrigger();
        if (!solid)
            Add(&o, who + " has no solid collider (it would fall through the ground and touch no trigger)");
        if (!o.GetComponentInChildren<engine::Animator>()) Add(&o, who + " has no active Animator");
        // Written as a negated comparison so that NaN fails along with zero and negative values.
        // NaN then passes the upper limit below, so it is reported once.
        if (!(c.maxMoveSpeed > 0))
            Add(&o,
                who + ": Character.maxMoveSpeed must be greater than 0 (m/s), got " + Number(c.maxMoveSpeed));
        if (c.maxMoveSpeed > LevelValidator::MAX_MOVE_SPEED)
            Add(&o, who + ": Character.maxMoveSpeed " + Number(c.maxMoveSpeed) + " m/s is faster than " +
                        Number(LevelValidator::MAX_MOVE_SPEED) +
                        " m/s: a racer that fast steps over triggers and gates without touching them");
        if (!(c.moveForce > 0))
            Add(&o, who + ": Character.moveForce must be greater than 0, got " + Number(c.moveForce));
        if (!c.groundLayers.Contains(groundLayer)) Add(&o, who + ": Character.groundLayers lacks \"Ground\"");
        if (c.groundLayers.Contains(o.layer()))
            Add(&o, who + ": Character.groundLayers holds the racer's own layer");
        if (!m_ground.empty() && !HasGroundUnder(o.transform().position()))
            Add(&o, who + " does not start above ground");
    }

public:
    // Answers from m_problems as a whole, so it needs a fresh Checker: a problem left by another
    // check would also make it true.
    bool HoldsSceneParts() {
        CheckSceneParts();
        return !m_problems.empty();
    }

private:
    // What belongs to the game scene, not to a level: its managers, and a whole second level (an
    // object other than the root with lane markers of its own). A level that brings a race
    // manager reloads itself for ever; a second time manager takes over the clock.
    void CheckSceneParts() {
        for (const SceneObject* o : Objects()) {
            const char* manager = ManagerOn(*o);
            if (manager)
                Add(o, std::string(manager) + " belongs to the game scene (assets/scenes/game.json), not to a level: remove it from the level");
            // The root holds lane markers by contract, so it is exempt from the nested-level test,
            // but only after its managers have been looked at.
            if (o == &m_level) continue;
            for (const char* marker : LevelLayout::MARKERS)
                if (o->transform().FindChild(marker)) {
                    Add(o, "\"" + o->name + "\" holds a level of its own (a direct child named \"" + marker +
                               "\"): a level cannot hold another level; list each level in "
                               "GameManager.levels instead");
                    // A nested level usually has several of the markers; stopping at the first
                    // gives one problem per object.
                    break;
                }
        }
    }

    // Gives the first match only. An object carrying two of these managers is reported for one,
    // and for the other once the first is gone.
    static const char* ManagerOn(const SceneObject& o) {
        if (o.GetComponent<GameManager>()) return "GameManager";
        if (o.GetComponent<InputManager>()) return "InputManager";
        if (o.GetComponent<ShotManager>()) return "ShotManager";
        if (o.GetComponent<TimeManager>()) return "TimeManager";
        if (o.GetComponent<CameraManager>()) return "CameraManager";
        if (o.GetComponent<EffectManager>()) return "EffectManager";
        if (o.GetComponent<PoolManager>()) return "PoolManager";
        if (o.GetComponent<Tovra::PoolManager>()) return "Tovra PoolManager";
        if (o.GetComponent<SoundManager>()) return "SoundManager";
        return nullptr;
    }

    // The level root and every object under it, inactive ones included, parents first.
    std::vector<const SceneObject*> Objects() const {
        std::vector<const SceneObject*> out{&m_level};
        // The list is its own work queue: children are appended while it is walked, giving
        // breadth-first order. Growth may reallocate the vector, so the outer loop uses an index
        // and re-reads size(), where an iterator would be left dangling.
        for (size_t i = 0; i < out.size(); ++i)
            for (const auto& child : out[i]->children()) out.push_back(child.get());
        return out;
    }

    // Only the upper limit is judged here; a count equal to MAX_PART_COUNT passes.
    void CheckWheels() {
        for (const BonusCircle* wheel : m_level.GetComponentsInChildren<BonusCircle>(true))
            if (wheel->partCount > BonusCircle::MAX_PART_COUNT)
                Add(&wheel->sceneObject(), "BonusCircle.partCount " + std::to_string(wheel->partCount) +
                                               " is more than " + std::to_string(BonusCircle::MAX_PART_COUNT) +
                                               " segments (one a degree at most)");
    }

    // A bullet without mass is never launched (a force cannot move it), so its weapon never fires.
    void CheckWeapons() {
        // Problems are pinned to the weapon, which lies under the level and so has a position in
        // its file; the bullet it refers to need not lie there. A weapon with no bullet set is
        // passed over.
        for (const Weapon* weapon : m_level.GetComponentsInChildren<Weapon>(true)) {
            const Bullet* bullet = weapon->bullet.get();
            if (!bullet) continue;
            const auto* body = bullet->GetComponent<engine::Rigidbody>();
            const std::string who = "the bullet \"" + bullet->sceneObject().name + "\" of weapon \"" +
                                    weapon->sceneObject().name + "\"";
            // The mass test rejects zero, negative and NaN through the negated comparison, and
            // infinity through isfinite.
            if (!body)
                Add(&weapon->sceneObject(), who + " has no Rigidbody to fly with");
            else if (!(body->mass > 0) || !std::isfinite(body->mass))
                Add(&weapon->sceneObject(),
                    who + " has Rigidbody.mass " + Number(body->mass) + ": it must be greater than 0 to fly");
        }
    }

    void CheckLane(const std::string& lane, const engine::Transform& begin, const engine::Transform& end) {
        const Vec3 b = begin.position(), e = end.position();
        // The absolute difference lets a lane run towards lower z as well: from 0 to -80 is 80 m
        // long. The negated comparison also reports a NaN position.
        if (!(std::abs(e.z - b.z) >= LevelValidator::MIN_LANE_LENGTH)) {
            Add(&end.sceneObject(), lane + " has no length: \"" + begin.sceneObject().name + "\" is at z " +
                                        Number(b.z) + " and \"" + end.sceneObject().name + "\" at z " +
                                        Number(e.z) + " (at least " +
                                        Number(LevelValidator::MIN_LANE_LENGTH) + " m apart)");
        }
        // Run has already reported a level with no ground at all, so the markers are not blamed
        // for it again.
        if (m_ground.empty()) return;
        for (const engine::Transform* m : {&begin, &end})
            if (!HasGroundUnder(m->position()))
                Add(&m->sceneObject(), lane + " has no ground under \"" + m->sceneObject().name + "\" (x " +
                                           Number(m->position().x) + ", z " + Number(m->position().z) + ")");
    }

    // Walks a lane from `start` to `endZ` the way a racer's feet go: onto the highest ground piece
    // its body meets, down whatever drops away. A rise where one piece gives way to the next (at
    // the edge of a piece's outline) is a step; a rise between two edges is a ramp's slope.
    void WalkLane(unsigned lane, const engine::Transform& begin, float endZ) {
        constexpr float WALK = 0.25f;   // m between samples along a ramp
        constexpr float EDGE = 0.002f;  // m either side of a piece's edge
        constexpr float SLACK = 0.002f; // m of rounding in a step's height
        const Vec3 start = begin.position();
        // Distances along the lane are counted from the start and are never negative; dir turns
        // them back into world z. From z 50 to z 20, length is 30, dir is -1, and distance 2 lies
        // at z 48.
        const float length = std::abs(endZ - start.z), dir = endZ >= start.z ? 1.0f : -1.0f;
        // Must come before the sample count is computed: the negated comparison also stops a NaN
        // length, and an overlong one would overflow the conversion to int or fill memory with
        // samples.
        if (!(length <= LevelValidator::MAX_LANE_LENGTH)) {
            Add(&begin.sceneObject(), std::string(lane == PLAYER_LANE ? "the player's" : "the opponent's") +
                                          " lane is too long to follow from \"" + begin.sceneObject().name +
                                          "\" (" + Number(length) + " m; at most " +
                                          Number(LevelValidator::MAX_LANE_LENGTH) + " m)");
            return;
        }
        // Only the pieces under the lane's line, with where along it each one lies.
        struct Piece {
            // Points into m_ground, which must not change while the walk lasts. zMin and zMax are
            // world z, whichever way the lane runs.
            const GroundBox* box;
            float zMin, zMax;
        };
        std::vector<Piece> pieces;
        std::vector<float> at;  // distances from the start
        const int samples = static_cast<int>(length / WALK);
        // Covers whole multiples of WALK; the exact end is added after the loop. A length of 1.1
        // gives 0, 0.25, 0.5, 0.75 and 1, then 1.1.
        for (int i = 0; i <= samples; ++i) at.push_back(static_cast<float>(i) * WALK);
        at.push_back(length);
        for (const GroundBox& g : m_ground) {
            float zMin = 0, zMax = 0;
            if (!level_ground::FootprintAlong(g, start.x, zMin, zMax)) continue;
            pieces.push_back({&g, zMin, zMax});
            // Each edge is sampled just before and just after, so a rise there shows up between
            // two points 4 mm apart. An edge at distance 10 gives 9.998 and 10.002. Edges at or
            // beyond the lane's ends are left out, and the clamps keep the samples on the lane.
            for (float edge : {zMin, zMax}) {
                const float d = (edge - start.z) * dir;
                if (d <= 0 || d >= length) continue;
                at.push_back(std::max(d - EDGE, 0.0f));
                at.push_back(std::min(d + EDGE, length));
            }
        }
        // Edge samples were appended box by box, and the walk depends on meeting the distances in
        // running order.
        std::sort(at.begin(), at.end());

        // The racer settles onto the ground under its begin marker, then runs.
        float feet = start.y, top = 0, previous = -1;
        for (float d : at) {
            const float z = start.z + d * dir;
            if (const GroundBox* next = Surface(pieces, start.x, z, feet, top)) {
                const float rise = top - feet;
                // The limit is twice EDGE plus a little for float rounding, 0.0041 m. Samples
                // spaced 0.25 m apart on a ramp exceed it, so the height gained between them
                // passes as slope; the pair around an edge falls within it.
                if (rise > LevelValidator::MAX_STEP_HEIGHT + SLACK && d - previous <= 2 * EDGE + 1e-4f)
                    AddStep(lane, next->box->sceneObject(), z, rise);
                // Follows drops as well as rises, so the next step is measured from where the
                // racer now stands: down from 1 to 0 and then onto 0.5 is a rise of 0.5.
                feet = top;
            }
            // Over a gap the walk keeps the height it had: a racer that jumps it lands as high.
            previous = d;
        }
    }

    // The ground a racer with its feet at `feet` stands on at (x, z): the highest piece whose top
    // is within the search height and whose underside its body reaches; `top` is that piece's top.
    template <class Pieces>
    static const GroundBox* Surface(const Pieces& pieces, float x, float z, float feet, float& top) {
        // `top` is written only when a piece qualifies, and read only once `best` is set. On a
        // null result it holds whatever the caller had in it, so the caller must test the pointer
        // first.
        const GroundBox* best = nullptr;
        const float range = LevelValidator::GROUND_SEARCH_HEIGHT;
        for (const auto& piece : pieces) {
            // The z range settles most pieces cheaply before the exact test, which still has the
            // last word for the height.
            if (z < piece.zMin || z > piece.zMax) continue;
            const GroundBox& g = *piece.box;
            float pieceTop = 0, bottom = 0;
            if (!level_ground::VerticalSpan(g, x, z, feet + range, feet - range, pieceTop, bottom)) continue;
            // A piece whose underside is at or above head height is something to run beneath.
            // Without this test a bridge over the lane would win as the highest top and be
            // reported as a step.
            if (bottom >= feet + LevelValidator::RACER_HEADROOM) continue;  // overhead
            if (!best || pieceTop > top) {
                best = &g;
                top = pieceTop;
            }
        }
        return best;
    }

    // Both lanes often cross the same wide box, so a rise onto the same object within 5 cm of z is
    // folded into the known step by setting the lane's bit. The tolerance also covers samples on
    // either side of one edge, such as 9.998 and 10.002. The first z and rise are kept.
    void AddStep(unsigned lane, const SceneObject& onto, float z, float rise) {
        for (Step& s : m_steps)
            if (s.onto == &onto && std::abs(s.z - z) < 0.05f) {
                s.lanes |= lane;
                return;
            }
        m_steps.push_back({&onto, z, rise, lane});
    }

    // Has to wait until both lanes are walked, because the second walk may still add its bit to a
    // step the first one found. Bits 1 and 2 together make 3, worded as both lanes.
    void ReportSteps() {
        for (const Step& s : m_steps) {
            const char* lanes = s.lanes == (PLAYER_LANE | OPPONENT_LANE) ? "both lanes rise"
                                : s.lanes == PLAYER_LANE              ? "the player's lane rises"
                                                                       : "the opponent's lane rises";
            Add(s.onto, std::string(lanes) + " a step of " + Metres(s.rise) + " m at z " + Metres(s.z) +
                            " onto \"" + s.onto->name + "\": racers climb steps of up to " +
                            Metres(LevelValidator::MAX_STEP_HEIGHT) +
                            " m (lower it, or lead up to it with a ramp)");
        }
    }

    // Slowing areas are triggers: a solid one is a block racers stand on or run into.
    void CheckAreas() {
        for (auto* area : m_level.GetComponentsInChildren<SlowDownArea>()) {
            const SceneObject& o = area->sceneObject();
            bool trigger = false;
            // Having no collider is told apart from having only solid ones because the remedy
            // differs. One trigger among several colliders is enough to pass.
            const auto colliders = o.GetComponents<engine::Collider>();
            for (auto* col : colliders) trigger = trigger || col->isTrigger();
            if (colliders.empty())
                Add(&o, "slowing area \"" + o.name + "\" has no collider: give it a trigger BoxCollider (isTrigger)");
            else if (!trigger)
                Add(&o, "slowing area \"" + o.name +
                            "\" is on a solid collider: racers would stand on it or run into it instead of "
                            "wading through (set isTrigger on its BoxCollider)");
        }
    }

    // Working record of one Obstacle while CheckGates runs. `done` means a pairing has claimed the
    // gate, which removes it from all later pairings and from the final list of lone gates.
    struct Gate {
        const Obstacle* obstacle;
        float x, z;
        bool player;  // on the player's lane (nearer its x than the rival's)
        bool done = false;
        std::string tooNear;  // why its stop area is not ahead of the racers, if it is not
    };

    // Judges each gate alone first, then matches gates in passes from strict to loose: level
    // pairs, uneven pairs, pairs on one lane, and last the gates left over. The strict pass must
    // lead. With gates at z 20 and 26 on both lanes, a 10 m reach tried first could join 20 with
    // 26 and report two good pairs as uneven.
    void CheckGates(const engine::Transform& playerBegin, const engine::Transform& aiBegin) {
        const float px = playerBegin.position().x, ax = aiBegin.position().x;
        std::vector<Gate> gates;
        for (auto* obstacle : m_level.GetComponentsInChildren<Obstacle>()) {
            const SceneObject& o = obstacle->sceneObject();
            const Vec3 at = o.transform().position();
            // The nearer lane owns the gate and a tie goes to the player. With lanes at x -2 and
            // 2, a gate at x 0 is the player's and one at x 1 the rival's.
            const bool player = std::abs(at.x - px) <= std::abs(at.x - ax);
            gates.push_back({obstacle, at.x, at.z, player, false, ""});
            const std::string gate = "gate \"" + o.name + "\"";
            const float laneX = player ? px : ax, otherX = player ? ax : px;
            const char* other = player ? "the rival's" : "the player's";

            // Its door and the targets that open it.
            if (const auto* door = o.GetComponent<MultiTargetDoor>()) {
                bool any = false;
                for (const auto& t : door->targets()) {
                    const HitListener* target = t.get();
                    // Empty entries do not count as targets, so a door whose list holds nothing
                    // but these is reported like one with no list.
                    if (!target) continue;
                    any = true;
                    const float tx = target->transform().position().x;
                    // Strictly nearer to the other lane, so a target midway passes. With lanes at
                    // x -2 and 2, a target of a player's gate at x 0.5 is 1.5 from the rival's
                    // lane and 2.5 from its own, and is reported.
                    if (std::abs(tx - otherX) < std::abs(tx - laneX))
                        Add(&target->sceneObject(),
                            "target \"" + target->sceneObject().name + "\" of " + gate + " stands over " + other +
                                " lane (x " + Metres(tx) + "): that racer's shots would open this gate (move it over x " +
                                Metres(laneX) + ")");
                }
                if (!any)
                    Add(&o, gate + "'s MultiTargetDoor has no targets: nothing opens it and the race stalls there for "
                                   "good (list the gate's targets in \"targets\")");
            }

            // Its stop area holds a racer that runs into it: it must stand ahead of the racers.
            const float start = (player ? playerBegin : aiBegin).position().z;
            for (auto* stop : o.GetComponentsInChildren<ObstacleStop>()) {
                const auto* box = stop->sceneObject().GetComponent<engine::BoxCollider>();
                if (!box) continue;
                Vec3 lo, hi;
                level_ground::WorldBounds(*box, lo, hi);
                if (!(lo.z > start + STOP_AHEAD)) {
                    // Only noted on the gate, which is the last one pushed, and reported after
                    // pairing so that a pair yields one problem. If several stop areas fail, the
                    // last one's text stands.
                    gates.back().tooNear = "at z " + Metres(at.z) + " is too near the start: its stop area (from z " +
                                           Metres(lo.z) + ") does not stand ahead of the racers (at z " +
                                           Metres(start) + "), who would run through the closed door (place it at z " +
                                           Metres(start + STOP_AHEAD + (at.z - lo.z)) + " or later)";
                }
            }
        }

        // Gates come in pairs: one per lane, level with each other.
        auto pairUp = [&](auto match, auto report) {
            // Greedy matching in list order: each unclaimed gate takes the first unclaimed partner
            // that fits. Both are marked before the report, so no gate ends up in two pairs. Since
            // `done` persists between calls, each call sees only what the earlier ones left.
            for (Gate& a : gates) {
                if (a.done) continue;
                for (Gate& b : gates) {
                    if (&a == &b || b.done || !match(a, b)) continue;
                    a.done = b.done = true;
                    report(a, b);
                    break;
                }
            }
        };
        auto name = [](const Gate& g) { return "\"" + g.obstacle->sceneObject().name + "\""; };
        // A pair too near the start is one mistake, said once.
        pairUp([](const Gate& a, const Gate& b) { return a.player != b.player && std::abs(a.z - b.z) <= PAIR_LEVEL; },
               [&](const Gate& a, const Gate& b) {
                   // The player's gate speaks for the pair if it is too near, otherwise the
                   // rival's does if it is. A level pair with nothing noted passes silently, but
                   // is still claimed.
                   const Gate& p = a.player ? a : b;
                   const Gate& r = a.player ? b : a;
                   const Gate& g = p.tooNear.empty() ? r : p;
                   if (!g.tooNear.empty()) Add(&g.obstacle->sceneObject(), "gate " + name(g) + " " + g.tooNear);
               });
        // Belongs between the pairings: level pairs have had their say, while the looser passes
        // below would claim more gates and so hide their notes.
        for (const Gate& g : gates)
            if (!g.done && !g.tooNear.empty()) Add(&g.obstacle->sceneObject(), "gate " + name(g) + " " + g.tooNear);
        pairUp([](const Gate& a, const Gate& b) { return a.player != b.player && std::abs(a.z - b.z) <= PAIR_REACH; },
               [&](const Gate& a, const Gate& b) {
                   // The player's gate serves as the reference, so the problem is tied to the
                   // rival's gate and the advice gives the player's z.
                   const Gate& p = a.player ? a : b;
                   const Gate& r = a.player ? b : a;
                   Add(&r.obstacle->sceneObject(),
                       "the gates " + name(p) + " (z " + Metres(p.z) + ") and " + name(r) + " (z " + Metres(r.z) +
                           ") are not level with each other: one racer would meet its gate first (place both at z " +
                           Metres(p.z) + ")");
               });
        pairUp([](const Gate& a, const Gate& b) { return a.player == b.player && std::abs(a.z - b.z) <= PAIR_REACH; },
               [&](const Gate& a, const Gate& b) {
                   const char* lane = a.player ? "the player's" : "the rival's";
                   const char* other = a.player ? "the rival's" : "the player's";
                   // The gate found later is the one named as the problem, and the x offered is
                   // that of the lane left empty.
                   Add(&b.obstacle->sceneObject(),
                       "both gates of the pair at z " + Metres(a.z) + " (" + name(a) + " and " + name(b) +
                           ") stand on " + lane + " lane: " + other + " lane has none (move one to x " +
                           Metres(a.player ? aiBegin.position().x : playerBegin.position().x) + ")");
               });
        // What remains has no partner within PAIR_REACH on either lane. A player's gate at z 20
        // and a rival's at z 35 are 15 m apart, so each is reported as standing alone.
        for (const Gate& g : gates)
            if (!g.done)
                Add(&g.obstacle->sceneObject(),
                    "gate " + name(g) + " at z " + Metres(g.z) + " stands on " +
                        (g.player ? "the player's lane only: the rival" : "the rival's lane only: the player") +
                        " runs past it unhindered (add its partner at x " +
                        Metres(g.player ? aiBegin.position().x : playerBegin.position().x) + ", z " + Metres(g.z) + ")");
    }

    // The finale begins where the race is decided, at "End Player", or later.
    void CheckFinale(const engine::Transform& playerEnd) {
        const float end = playerEnd.position().z;
        for (auto* circle : m_level.GetComponentsInChildren<BonusCircle>()) {
            // A wheel's parent stands for the whole finale and its z is the one measured. A wheel
            // directly under the level root has no such group, and the root's own z would say
            // nothing, so the wheel itself is used.
            const SceneObject* finale = circle->sceneObject().parentObject();
            if (!finale || finale == &m_level) finale = &circle->sceneObject();
            const float z = finale->transform().position().z;
            // With the end at z 100 the slack puts the limit at 99.95, so 99.96 passes and 99.9 is
            // reported.
            if (z < end - FINALE_SLACK)
                Add(finale, "the finale \"" + finale->name + "\" starts at z " + Metres(z) + ", before \"End Player\" (z " +
                                Metres(end) + "): the bonus run begins where the race is decided (place it at z " +
                                Metres(end) + ")");
        }
    }

    // A coin is picked up by a racer running through it: it stands over ground, within a
    // racer's height of it.
    void CheckCoins() {
        for (auto* box : m_level.GetComponentsInChildren<engine::BoxCollider>()) {
            const SceneObject& o = box->sceneObject();
            if (!o.CompareTag("Coin")) continue;
            Vec3 lo, hi;
            // The middle of the world bounds gives the vertical line to probe, and hi.y and lo.y
            // are the coin's top and bottom with rotation and scale counted in.
            level_ground::WorldBounds(*box, lo, hi);
            const float x = (lo.x + hi.x) / 2, z = (lo.z + hi.z) / 2;
            const std::string coin = "coin \"" + o.name + "\"";
            // The ground it is buried in, or else the floor under it.
            bool buried = false;
            // NaN stands for "no floor yet", since any real number could be a valid height.
            float floor = std::numeric_limits<float>::quiet_NaN();
            for (const GroundBox& g : m_ground) {
                float top = 0, bottom = 0;
                if (!level_ground::VerticalSpan(g, x, z, hi.y + LevelValidator::GROUND_SEARCH_HEIGHT,
                                  hi.y - LevelValidator::GROUND_SEARCH_HEIGHT, top, bottom))
                    continue;
                // With the coin's top at y 1.2, a box from -1 to 0 makes the floor 0, a box from 1
                // to 2 buries the coin, and a box from 3 to 4 is overhead and counts as neither.
                // Of several boxes below, the highest top wins.
                if (top >= hi.y && bottom <= hi.y) buried = true;
                else if (top < hi.y && (std::isnan(floor) || top > floor)) floor = top;
            }
            // Buried is asked first because a lower box may have supplied a floor as well. A coin
            // sunk only partly into the floor passes, as its bottom is then below the floor and
            // cannot be too high.
            if (buried)
                Add(&o, coin + " is under the ground (its top at y " + Metres(hi.y) +
                            "): no racer reaches it (raise it to 0.9 m above the ground)");
            else if (std::isnan(floor))
                Add(&o, coin + " has no ground under it (x " + Metres(x) + ", z " + Metres(z) +
                            "): no racer reaches it (place it over a lane)");
            else if (lo.y > floor + LevelValidator::RACER_HEADROOM)
                Add(&o, coin + " floats " + Metres(lo.y - floor) + " m above the ground (its bottom): racers reach " +
                            Metres(LevelValidator::RACER_HEADROOM) + " m up (lower it to 0.9 m above the ground)");
        }
    }

    // The z of the Finish trigger past "End Player" (NaN when there is none).
    float CheckTriggers(const engine::Transform* playerBegin, const engine::Transform* playerEnd) {
        // Three findings are kept apart: a collider tagged Finish exists, one of them is a
        // trigger, and one of those lies past the end marker. This lets the end of the method
        // report the missing or misplaced Finish without repeating a fault already named in the
        // loop.
        bool finish = false, finishPast = false;
        float finishZ = std::numeric_limits<float>::quiet_NaN();
        const SceneObject* finishObject = nullptr;
        for (auto* col : m_level.GetComponentsInChildren<engine::Collider>()) {
            const SceneObject& o = col->sceneObject();
            if (o.CompareTag("Coin") && !col->isTrigger())
                Add(&o, "coin \"" + o.name + "\" is not a trigger (isTrigger)");
            if (!o.CompareTag("Finish")) continue;
            finish = true;  // one problem per Finish: this one is there, only wrongly made
            if (!col->isTrigger()) {
                Add(&o, "\"" + o.name + "\" is tagged Finish but its collider is not a trigger (isTrigger)");
                continue;
            }
            // Remembers the last Finish trigger met, as the object to name if none lies past the
            // end.
            finishObject = &o;
            if (!playerBegin || !playerEnd) continue;
            const float z = o.transform().position().z, b = playerBegin->position().z,
                        e = playerEnd->position().z;
            // "Past" follows the lane's direction: from 0 to 100 the Finish needs z above 100,
            // from 0 to -100 z below -100. The first one that qualifies supplies finishZ, and
            // later ones do not replace it.
            if ((e > b ? z > e : z < e) && !finishPast) {
                finishPast = true;
                finishZ = z;
            }
        }
        if (!finish) {
            Add(&m_level,
                "no \"Finish\": a trigger collider tagged Finish past \"End Player\" ends the player's run");
            return finishZ;
        }
        // finishObject is null when the only Finish is solid; that was reported in the loop, so
        // its place is not judged too.
        if (playerBegin && playerEnd && !finishPast && finishObject)
            Add(finishObject, "the Finish trigger is not past \"End Player\" (z " +
                                  Number(playerEnd->position().z) +
                                  "): the race is decided at the end marker, the run ends at Finish");
        // Still NaN unless a trigger past the end was found; Run then walks the player's lane only
        // as far as its end marker.
        return finishZ;
    }

    // Single bits, so that Step::lanes can hold either lane or both.
    static constexpr unsigned PLAYER_LANE = 1, OPPONENT_LANE = 2;
    static constexpr float STOP_AHEAD = 1.0f;    // m a stop area's near edge lies past a racer's start
    static constexpr float PAIR_LEVEL = 0.01f;   // m between the z of a gate pair
    static constexpr float PAIR_REACH = 10.0f;   // m within which two gates are taken for a pair
    static constexpr float FINALE_SLACK = 0.05f; // m
    // A rise too high to climb, kept until both lanes are walked. `z` and `rise` come from the
    // walk that met it first, and `lanes` is a set of lane bits.
    struct Step {
        const SceneObject* onto;
        float z;
        float rise;
        unsigned lanes;
    };

    const SceneObject& m_level;
    std::vector<GroundBox> m_ground;
    std::vector<Step> m_steps;
    std::vector<LevelValidator::Problem> m_problems;
};

}  // namespace

bool LevelValidator::HoldsSceneParts(const SceneObject& level) {
    return Checker(level).HoldsSceneParts();
}

std::vector<LevelValidator::Problem> LevelValidator::Check(const SceneObject& level) {
    return Checker(level).Run();
}

// Keeps the order of the problems and gives one line each, such as "file: /children/2: message". A
// null source makes the middle part a path of object names.
std::vector<std::string> LevelValidator::Describe(const SceneObject& level,
                                                  const std::vector<Problem>& problems, std::string_view file,
                                                  const nlohmann::json* source) {
    std::vector<std::string> out;
    for (const Problem& p : problems)
        out.push_back(std::string(file) + ": " + level_source::Position(level, p.object, source) + ": " + p.message);
    return out;
}

std::vector<std::string> LevelValidator::CheckTemplate(const SceneObject& level) {
    const std::vector<Problem> problems = Check(level);
    if (problems.empty()) return {};
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    // An empty path leaves `source` null, so positions fall back to object names and each line
    // opens with the level's name in place of the path.
    const std::string path = db.TemplatePath(&level);
    // The JSON the level was built from; for a level written as a course, the positions in it
    // are turned back into those of the course entries they were made from.
    const nlohmann::json* source = path.empty() ? nullptr : db.TemplateJson(path);
    // Children can only be looked up in a JSON object, so another kind of value is treated as no
    // source and positions are given by names.
    if (source && !source->is_object()) source = nullptr;
    std::vector<std::string> out;
    for (const Problem& p : problems) {
        std::string where = level_source::Position(level, p.object, source);
        if (source) {
            // Only the pointer part can be translated, so the text is split at the first space:
            // "/children/2 (inside the instance of x)" gives "/children/2" and the rest, which is
            // put back afterwards. Pointers built by Position hold no spaces; name paths may,
            // which is why this runs only with a source.
            const size_t cut = where.find(' ');
            const std::string pointer = where.substr(0, cut);
            where = db.SourcePosition(path, pointer) + (cut == std::string::npos ? "" : where.substr(cut));
        }
        out.push_back((path.empty() ? "level \"" + level.name + "\"" : path) + ": " + where + ": " + p.message);
    }
    return out;
}

std::vector<std::string> LevelValidator::CheckFile(std::string_view path) {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    // The database's error list can already hold entries from earlier loads. Remembering its size
    // lets the copy below take only what this load adds: with 3 before and 5 after, the last two.
    const size_t before = db.errors().size();
    std::string whyNot;
    const SceneObject* level = db.LoadTemplate(path, whyNot);
    // The min keeps the start inside the list if loading has left it shorter than before, where
    // the plain offset would run past the end.
    std::vector<std::string> out(
        db.errors().begin() + static_cast<std::ptrdiff_t>(std::min(before, db.errors().size())),
        db.errors().end());
    if (!whyNot.empty()) out.push_back(whyNot);
    if (!level) {
        // An empty result reads as a level without problems, so a failed load that gave no reason
        // still has to produce a line.
        if (out.empty()) out.push_back(std::string(path) + ": the level could not be loaded");
        return out;
    }
    // Load errors do not stop the check: when a level object came back, its own problems follow
    // them in the same list.
    for (std::string& p : CheckTemplate(*level)) out.push_back(std::move(p));
    return out;
}
