#include "ScreenView.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/HeadlessRunner.h"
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

uint64_t IdOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

/// Where a thing is drawn: its first collider's object (the board of a target, the body of a
/// bomb), not its often ground-level root.
Vec3 DrawnAt(const engine::Component& c) {
    const engine::Collider* body = c.GetComponentInChildren<engine::Collider>();
    return (body ? body->transform() : c.transform()).position();
}

/// A target shows itself lit by a child named "Lit" that is drawn.
bool DrawnLit(const engine::SceneObject& target) {
    const engine::Transform* lit = target.transform().FindChild("Lit");
    return lit && lit->sceneObject().activeInHierarchy();
}

const Obstacle* GateAbove(const engine::Transform& t) {
    for (const engine::Transform* p = t.parent(); p; p = p->parent())
        if (const Obstacle* o = p->GetComponent<Obstacle>()) return o;
    return nullptr;
}

}  // namespace

bool ScreenView::ToScreen(const Vec3& world, Vec2& screen) const {
    const engine::Vec4 p = view * engine::Vec4(world, 1);
    if (p.z <= 1e-3f) return false;
    const float x = p.x / (p.z * tanHalfFov * aspect), y = p.y / (p.z * tanHalfFov);
    screen = Vec2((x * 0.5f + 0.5f) * static_cast<float>(width), (y * 0.5f + 0.5f) * static_cast<float>(height));
    return true;
}

void CaptureScreenView(engine::HeadlessRunner& runner, ScreenView& out) {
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

    const engine::Camera* camera = engine::Camera::main();
    const GameManager* gm = GameManager::instance.get();
    if (!camera || !gm) return;
    out.view = camera->ViewMatrix();
    out.tanHalfFov = static_cast<float>(Tan(static_cast<double>(camera->fieldOfView) * 0.5 * PI / 180.0));
    out.aspect = static_cast<float>(out.width) / static_cast<float>(std::max(out.height, 1));
    auto seen = [&](const Vec3& world, Vec2& screen) { return out.ToScreen(world, screen) && out.OnScreen(screen); };

    // The windows up: the race is playable while the gameplay window is open and nothing covers it.
    bool gameplay = false, covered = false;
    for (const Tovra::TovraWindow* w : runner.scene().FindObjectsOfType<Tovra::TovraWindow>()) {
        if (!w->isOpenedOrOpening()) continue;
        const std::string_view name = w->sceneObject().name;
        if (name == "Gameplay") gameplay = w->state() == Tovra::TovraWindowState::Opened;
        if (name == "Main Menu" || name == "Win" || name == "Fail" || name == "Settings") covered = true;
    }
    out.playing = gameplay && !covered;
    out.bonus = gm->raceFinished;

    const Character* me = gm->player.get();
    if (me) {
        out.haveMe = true;
        out.me = me->transform().position();
        out.gun = me->shotOffset();
        out.gunLoaded = me->weapon() && me->weapon()->IsVisualVisible();
    }
    if (const Character* rival = gm->ai.get()) {
        SeenThing t;
        t.kind = SeenThing::Kind::Rival;
        t.id = IdOf(rival);
        t.world = rival->transform().position();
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

    std::vector<const Obstacle*> gateOf;
    for (const Obstacle* o : runner.scene().FindObjectsOfType<Obstacle>()) {
        if (!o->sceneObject().activeInHierarchy()) continue;
        SeenGate g;
        g.world = o->transform().position();
        g.open = o->opened();
        if (!out.ToScreen(g.world, g.screen)) continue;  // behind the camera
        gateOf.push_back(o);
        out.gates.push_back(g);
    }
    for (const HitListener* h : World::hitListeners) {
        const engine::SceneObject& obj = h->sceneObject();
        if (!obj.activeInHierarchy()) continue;
        SeenThing t;
        t.id = IdOf(h);
        t.world = DrawnAt(*h);
        if (!seen(t.world, t.screen)) continue;
        if (const Bomb* bomb = h->GetComponent<Bomb>()) {
            if (bomb->exploded) continue;
            t.kind = SeenThing::Kind::Bomb;
        } else if (const BonusPoint* p = h->GetComponent<BonusPoint>()) {
            if (p->wasHit() || p->transform().localScale().x < SHOWN_SCALE) continue;
            t.kind = SeenThing::Kind::WheelPoint;
            t.value = p->value;
        } else {
            t.lit = DrawnLit(obj);
            t.kind = SeenThing::Kind::Target;
            if (const Obstacle* gate = GateAbove(h->transform())) {
                for (size_t i = 0; i < gateOf.size(); ++i)
                    if (gateOf[i] == gate) t.gate = static_cast<int>(i);
                if (t.gate >= 0) t.kind = SeenThing::Kind::GateTarget;
            }
        }
        out.things.push_back(t);
    }
    // Wheel points that are not hit listeners themselves (the listener sits on a child).
    for (const BonusPoint* p : runner.scene().FindObjectsOfType<BonusPoint>()) {
        if (p->GetComponent<HitListener>() || !p->sceneObject().activeInHierarchy()) continue;
        if (p->wasHit() || p->transform().localScale().x < SHOWN_SCALE) continue;
        SeenThing t;
        t.kind = SeenThing::Kind::WheelPoint;
        t.id = IdOf(p);
        t.value = p->value;
        t.world = DrawnAt(*p);
        if (seen(t.world, t.screen)) out.things.push_back(t);
    }
    for (const Bullet* b : runner.scene().FindObjectsOfType<Bullet>()) {
        if (!b->sceneObject().activeInHierarchy() || b->owner.get() != me) continue;
        if (me && me->weapon() && b == me->weapon()->bulletVisual()) continue;
        SeenThing t;
        t.kind = SeenThing::Kind::Bullet;
        t.id = IdOf(b);
        t.world = b->transform().position();
        if (seen(t.world, t.screen)) out.things.push_back(t);
    }
}
