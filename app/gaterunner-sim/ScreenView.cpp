#include "ScreenView.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/bonus/BonusPoint.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/ShotManager.h"
#include "game/shooting/Weapon.h"
#include "game/ui/tovra/TovraWindow.h"
#include "game/world/Bomb.h"
#include "game/world/HitListener.h"
#include "game/world/Obstacle.h"
#include "game/world/World.h"

using engine::Vec2;
using engine::Vec3;

namespace {

/// A wheel point grown in at least this far reads as shown.
constexpr float SHOWN_SCALE = 0.9f;

constexpr double PI = 3.14159265358979323846;

/// tan by its series, with nothing but + - * /: the same bits on every platform, as the players'
/// runs must be (the C library's tangent differs in its last bit between them).
double Tan(double x) {
    const double x2 = x * x;
    double sine = x, cosine = 1, s = x, c = 1;
    for (int n = 1; n < 14; ++n) {
        s *= -x2 / ((2.0 * n) * (2.0 * n + 1));
        c *= -x2 / ((2.0 * n - 1) * (2.0 * n));
        sine += s;
        cosine += c;
    }
    return sine / cosine;
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

uint64_t IdOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

/// Whether `o`, an object at or below `top`, is active in the hierarchy, given that `top` is.
bool ActiveBelow(const engine::SceneObject& o, const engine::SceneObject& top) {
    for (const engine::SceneObject* at = &o; at != &top; at = at->parentObject())
        if (!at->activeSelf()) return false;
    return true;
}

/// The first collider of `bodies` (a thing's colliders, its own first, in the order of a walk of
/// it) on an active object: where the thing is drawn (the board of a target, the body of a bomb),
/// not its often ground-level root. Without one, the thing's own position. The thing itself is
/// active, so only the objects between a collider and it are looked at.
Vec3 DrawnAt(const engine::Component& c, const std::vector<const engine::Collider*>& bodies) {
    for (const engine::Collider* body : bodies)
        if (ActiveBelow(body->sceneObject(), c.sceneObject())) return body->transform().passPosition();
    return c.transform().passPosition();
}

}  // namespace

// What a walk of the scene found. Valid while the scene has the same objects and components in
// the same places: every object or component added, destroyed, or moved to another parent
// changes Transform::structureVersion or Object::DeathCount, and a new root the number of roots.
// Activation is looked at every frame, as is everything a thing shows (lit, open, hit).
struct ScreenWatch::Lists {
    struct Key {
        const engine::Scene* scene = nullptr;
        uint64_t structure = 0, deaths = 0;
        size_t roots = 0;
        bool operator==(const Key&) const = default;
    };
    Key key;
    bool valid = false;
    int walks = 0;

    std::vector<const Tovra::TovraWindow*> windows;
    std::vector<const Obstacle*> gates;
    std::vector<const BonusPoint*> points;  // those that are not hit listeners themselves
    std::vector<std::vector<const engine::Collider*>> pointBodies;
    std::vector<const Bullet*> bullets;
    std::vector<const engine::Camera*> cameras;

    // A hit listener as found the first time it was seen since the last walk.
    struct Listener {
        std::vector<const engine::Collider*> bodies;
        const Bomb* bomb = nullptr;
        const BonusPoint* point = nullptr;
        const engine::Transform* lit = nullptr;  // its child "Lit", drawn when the target is lit
        const Obstacle* gate = nullptr;
    };
    std::unordered_map<const HitListener*, Listener> listeners;
    // What the listener at each place of World::hitListeners was last frame, so a frame looks
    // each one up in the map only when the list changed. Entries point into `listeners`, whose
    // elements stay put as it grows; both are emptied together.
    std::vector<std::pair<const HitListener*, const Listener*>> listenerAt;
    // The tangent worked out for the camera's field of view (it changes only with the view).
    bool fovKnown = false;
    float fov = 0, tanHalfFov = 0;
    // The gates in view this frame, in the order of ScreenView::gates (kept to reuse its room).
    std::vector<const Obstacle*> gateOf;

    // Which of the kinds looked for each component class is (worked out once per class: a walk
    // then costs one lookup per component instead of a cast per kind).
    enum Kind : unsigned { WINDOW = 1, GATE = 2, BULLET = 4, POINT = 8, CAMERA = 16, COLLIDER = 32, BOMB = 64, LISTENER = 128 };
    // Keyed by the class's type_info object itself (hashing a type_index hashes its name); a
    // class with two such objects is only worked out twice.
    std::unordered_map<const std::type_info*, unsigned> kinds;
    // The last classes looked up, by their type_info's address: a walk meets the same few
    // classes again and again.
    static constexpr size_t RECENT = 64;
    std::pair<const std::type_info*, unsigned> recent[RECENT] = {};

    unsigned KindOf(const engine::Component& c) {
        const std::type_info* type = &typeid(c);
        auto& hit = recent[(reinterpret_cast<uintptr_t>(type) >> 4) % RECENT];
        if (hit.first == type) return hit.second;
        hit = {type, KindOfClass(c)};
        return hit.second;
    }
    unsigned KindOfClass(const engine::Component& c) {
        auto [it, added] = kinds.try_emplace(&typeid(c), 0u);
        if (added)
            it->second = (dynamic_cast<const Tovra::TovraWindow*>(&c) ? WINDOW : 0u) |
                         (dynamic_cast<const Obstacle*>(&c) ? GATE : 0u) |
                         (dynamic_cast<const Bullet*>(&c) ? BULLET : 0u) |
                         (dynamic_cast<const BonusPoint*>(&c) ? POINT : 0u) |
                         (dynamic_cast<const engine::Camera*>(&c) ? CAMERA : 0u) |
                         (dynamic_cast<const engine::Collider*>(&c) ? COLLIDER : 0u) |
                         (dynamic_cast<const Bomb*>(&c) ? BOMB : 0u) |
                         (dynamic_cast<const HitListener*>(&c) ? LISTENER : 0u);
        return it->second;
    }

    // What GetComponent<T>() finds for the T of `kind`: the first component of `o` of that kind
    // that is not being destroyed (without a cast per component).
    const engine::Component* FirstOfKind(const engine::SceneObject& o, unsigned kind) {
        for (const auto& c : o.components())
            if (!c->IsDestroying() && (KindOf(*c) & kind)) return c.get();
        return nullptr;
    }
    // The gate a thing is mounted on: the first Obstacle above it.
    const Obstacle* GateAbove(const engine::Transform& t) {
        for (const engine::Transform* p = t.parent(); p; p = p->parent())
            if (const engine::Component* o = FirstOfKind(p->sceneObject(), GATE)) return static_cast<const Obstacle*>(o);
        return nullptr;
    }

    // The colliders of `o` and everything under it, on active objects or not, in the order of a
    // walk: what GetComponentsInChildren<Collider>(true) lists, without a cast per component.
    void BodiesUnder(const engine::SceneObject& o, std::vector<const engine::Collider*>& out) {
        for (const auto& c : o.components())
            if (!c->IsDestroying() && (KindOf(*c) & COLLIDER)) out.push_back(static_cast<const engine::Collider*>(c.get()));
        for (const auto& child : o.children())
            if (!child->IsDestroying()) BodiesUnder(*child, out);
    }
    std::vector<const engine::Collider*> BodiesOf(const engine::Component& c) {
        std::vector<const engine::Collider*> out;
        BodiesUnder(c.sceneObject(), out);
        return out;
    }

    // Every window, gate, shot and wheel point under `o`, on active objects or not, in the order
    // of a walk of the scene: what FindObjectsOfType lists once the inactive ones are left out.
    void Walk(const engine::SceneObject& o) {
        for (const auto& c : o.components()) {
            if (c->IsDestroying()) continue;
            const unsigned kind = KindOf(*c);
            if (kind == 0) continue;
            if (kind & WINDOW) windows.push_back(static_cast<const Tovra::TovraWindow*>(c.get()));
            if (kind & GATE) gates.push_back(static_cast<const Obstacle*>(c.get()));
            if (kind & BULLET) bullets.push_back(static_cast<const Bullet*>(c.get()));
            if (kind & CAMERA) cameras.push_back(static_cast<const engine::Camera*>(c.get()));
            if (kind & POINT) {
                const auto* p = static_cast<const BonusPoint*>(c.get());
                if (FirstOfKind(p->sceneObject(), LISTENER)) continue;  // seen as a hit listener
                points.push_back(p);
                pointBodies.push_back(BodiesOf(*p));
            }
        }
        for (const auto& child : o.children())
            if (!child->IsDestroying()) Walk(*child);
    }

    void Refresh(const engine::Scene& scene) {
        const Key now{&scene, engine::Transform::structureVersion(), engine::Object::DeathCount(),
                      scene.roots().size()};
        if (valid && now == key) return;
        key = now;
        valid = true;
        ++walks;
        windows.clear();
        gates.clear();
        bullets.clear();
        cameras.clear();
        points.clear();
        pointBodies.clear();
        for (const auto& root : scene.roots())
            if (!root->IsDestroying()) Walk(*root);
        listeners.clear();
        listenerAt.clear();
    }

    // The main camera, as Camera::main() finds it: the first enabled one tagged MainCamera on an
    // active object (its own list would be walked again after every change of the scene).
    const engine::Camera* MainCamera() const {
        for (const engine::Camera* c : cameras)
            if (c->IsEnabled() && c->sceneObject().activeInHierarchy() && c->sceneObject().CompareTag("MainCamera"))
                return c;
        return nullptr;
    }

    const Listener& Of(const HitListener& h, size_t place) {
        if (place < listenerAt.size() && listenerAt[place].first == &h) return *listenerAt[place].second;
        const Listener& l = Find(h);
        if (place >= listenerAt.size()) listenerAt.resize(place + 1, {nullptr, nullptr});
        listenerAt[place] = {&h, &l};
        return l;
    }

    const Listener& Find(const HitListener& h) {
        auto [it, added] = listeners.try_emplace(&h);
        if (added) {
            Listener& l = it->second;
            l.bodies = BodiesOf(h);
            l.bomb = static_cast<const Bomb*>(FirstOfKind(h.sceneObject(), BOMB));
            l.point = l.bomb ? nullptr : static_cast<const BonusPoint*>(FirstOfKind(h.sceneObject(), POINT));
            l.lit = h.transform().FindChild("Lit");
            l.gate = GateAbove(h.transform());
        }
        return it->second;
    }
};

ScreenWatch::ScreenWatch() : m_lists(std::make_unique<Lists>()) {}
ScreenWatch::~ScreenWatch() = default;

int ScreenWatch::walks() const {
    return m_lists->walks;
}

void ScreenWatch::Capture(const engine::Scene& scene, ScreenView& out) {
    out.width = engine::Screen::width();
    out.height = engine::Screen::height();
    if (engine::Screen::dpi() > 0) out.pixelsPerInch = engine::Screen::dpi();
    out.playing = false;
    out.bonus = false;
    out.haveMe = false;
    out.gunLoaded = false;
    out.arcDots.clear();
    out.arcDotsScreen.clear();
    out.arcEndShown = false;
    out.things.clear();
    out.gates.clear();

    const GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // Nothing writes a transform while the bot looks: one world pass serves every pose read
    // below (each transform is worked out once, from its parent's, with the same bits as
    // position() would give; position() would walk up the whole chain for every read).
    engine::Transform::BeginWorldPass();
    Lists& lists = *m_lists;
    lists.Refresh(scene);
    const engine::Camera* camera = lists.MainCamera();
    if (!camera) return;
    out.view = camera->PassViewMatrix();
    if (!lists.fovKnown || !SameBits(lists.fov, camera->fieldOfView)) {
        lists.fov = camera->fieldOfView;
        lists.fovKnown = true;
        lists.tanHalfFov = static_cast<float>(Tan(static_cast<double>(lists.fov) * 0.5 * PI / 180.0));
    }
    out.tanHalfFov = lists.tanHalfFov;
    out.aspect = static_cast<float>(out.width) / static_cast<float>(std::max(out.height, 1));
    auto seen = [&](const Vec3& world, Vec2& screen) { return out.ToScreen(world, screen) && out.OnScreen(screen); };

    // The windows up: the race is playable while the gameplay window is open and nothing covers it.
    bool gameplay = false, covered = false;
    for (const Tovra::TovraWindow* w : lists.windows) {
        if (!w->sceneObject().activeInHierarchy() || !w->isOpenedOrOpening()) continue;
        const std::string_view name = w->sceneObject().name;
        if (name == "Gameplay") gameplay = w->state() == Tovra::TovraWindowState::Opened;
        if (name == "Main Menu" || name == "Win" || name == "Fail" || name == "Settings") covered = true;
    }
    out.playing = gameplay && !covered;
    out.bonus = gm->raceFinished;

    const Character* me = gm->player.get();
    if (me) {
        out.haveMe = true;
        out.me = me->transform().passPosition();
        out.gun = me->shotOffset();
        out.gunLoaded = me->weapon() && me->weapon()->IsVisualVisible();
    }
    if (const Character* rival = gm->ai.get()) {
        SeenThing t;
        t.kind = SeenThing::Kind::Rival;
        t.id = IdOf(rival);
        t.world = rival->transform().passPosition();
        if (seen(t.world, t.screen)) out.things.push_back(t);
    }

    if (const ShotManager* sm = ShotManager::instance.get(); sm && !sm->trajectoryPoints().empty()) {
        for (const Vec3& p : sm->trajectoryPoints()) {
            Vec2 s;
            if (!seen(p, s)) continue;
            out.arcDots.push_back(p);
            out.arcDotsScreen.push_back(s);
        }
        if (sm->drawLastPoint()) out.arcEndShown = seen(sm->lastPoint(), out.arcEndScreen);
        if (out.arcEndShown) out.arcEnd = sm->lastPoint();
    }

    std::vector<const Obstacle*>& gateOf = lists.gateOf;
    gateOf.clear();
    for (const Obstacle* o : lists.gates) {
        if (!o->sceneObject().activeInHierarchy()) continue;
        SeenGate g;
        g.world = o->transform().passPosition();
        g.open = o->opened();
        if (!out.ToScreen(g.world, g.screen)) continue;  // behind the camera
        gateOf.push_back(o);
        out.gates.push_back(g);
    }
    size_t place = 0;
    for (const HitListener* h : World::hitListeners) {
        const size_t at = place++;
        const engine::SceneObject& obj = h->sceneObject();
        if (!obj.activeInHierarchy()) continue;
        const Lists::Listener& found = lists.Of(*h, at);
        SeenThing t;
        t.id = IdOf(h);
        t.world = DrawnAt(*h, found.bodies);
        if (!seen(t.world, t.screen)) continue;
        if (const Bomb* bomb = found.bomb) {
            if (bomb->exploded) continue;
            t.kind = SeenThing::Kind::Bomb;
        } else if (const BonusPoint* p = found.point) {
            if (p->wasHit() || p->transform().localScale().x < SHOWN_SCALE) continue;
            t.kind = SeenThing::Kind::WheelPoint;
            t.value = p->value;
        } else {
            t.lit = found.lit && found.lit->sceneObject().activeInHierarchy();
            t.kind = SeenThing::Kind::Target;
            if (const Obstacle* gate = found.gate) {
                for (size_t i = 0; i < gateOf.size(); ++i)
                    if (gateOf[i] == gate) t.gate = static_cast<int>(i);
                if (t.gate >= 0) t.kind = SeenThing::Kind::GateTarget;
            }
        }
        out.things.push_back(t);
    }
    // Wheel points that are not hit listeners themselves (the listener sits on a child).
    for (size_t i = 0; i < lists.points.size(); ++i) {
        const BonusPoint* p = lists.points[i];
        if (!p->sceneObject().activeInHierarchy()) continue;
        if (p->wasHit() || p->transform().localScale().x < SHOWN_SCALE) continue;
        SeenThing t;
        t.kind = SeenThing::Kind::WheelPoint;
        t.id = IdOf(p);
        t.value = p->value;
        t.world = DrawnAt(*p, lists.pointBodies[i]);
        if (seen(t.world, t.screen)) out.things.push_back(t);
    }
    for (const Bullet* b : lists.bullets) {
        if (!b->sceneObject().activeInHierarchy() || b->owner.get() != me) continue;
        if (me && me->weapon() && b == me->weapon()->bulletVisual()) continue;
        SeenThing t;
        t.kind = SeenThing::Kind::Bullet;
        t.id = IdOf(b);
        t.world = b->transform().passPosition();
        if (seen(t.world, t.screen)) out.things.push_back(t);
    }
}
