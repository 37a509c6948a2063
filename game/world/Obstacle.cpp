/*
 * Keeps a gate's open state and steers racers through flags on Character. StopCharacter sets
 * obstacleStop and remembers the racer so that Open can clear it again. Respawning ignores the
 * open state: a routine marks the racer fallen, waits, then moves it to respawnPoint.
 */
#include "game/world/Obstacle.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/characters/Character.h"
#include "game/world/HitListener.h"
#include "game/world/IMultiTarget.h"

void Obstacle::Reflect(engine::TypeInfo<Obstacle>& t) {
    t.Field("m_respawnPointOffset", &Obstacle::m_respawnPointOffset)
        .Field("holdedCharacter", &Obstacle::holdedCharacter)
        .Field("onOpened", &Obstacle::onOpened)
        .Field("onClosed", &Obstacle::onClosed)
        .Field("respawnDelay", &Obstacle::respawnDelay)
        .Method("Open", &Obstacle::Open)
        .Method("Close", &Obstacle::Close);
}

GR_REGISTER_COMPONENT(Obstacle);

void Obstacle::Awake() {
    m_multiTarget = GetComponentInChildren<IMultiTarget>();
    // Every IMultiTarget in the game is a component; the Ref tells when it is gone.
    m_multiTargetComponent = dynamic_cast<engine::Component*>(m_multiTarget);
    // No target source, or one that is not a component, leaves both members empty, so targets()
    // returns nullptr.
    if (!m_multiTargetComponent) m_multiTarget = nullptr;
}

const std::vector<engine::Ref<HitListener>>* Obstacle::targets() const {
    // The raw interface pointer cannot tell that its object was destroyed, so the Ref is tested
    // before it is used.
    if (!m_multiTargetComponent) return nullptr;
    return &m_multiTarget->targets();
}

engine::Vec3 Obstacle::respawnPoint() const {
    const engine::Transform& t = transform();
    // An obstacle at (10, 0, 5) turned 180 degrees about y with offset (0, 0, 2) gives (10, 0, 3).
    return t.position() + t.rotation() * m_respawnPointOffset;
}

void Obstacle::Open() {
    if (Character* held = holdedCharacter.get()) {
        held->obstacleStop = false;
        holdedCharacter.reset();
    }
    if (m_opened) return;
    // Changed before the event fires, so a handler that calls Open again stops at the check above.
    m_opened = true;
    SoundManager::PlayCue(SoundCue::DoorOpen, transform().position());
    onOpened.Invoke();
}

void Obstacle::Close() {
    if (!m_opened) return;
    m_opened = false;
    onClosed.Invoke();
}

void Obstacle::StopCharacter(Character* character) {
    if (m_opened || !engine::IsAlive(character)) return;
    holdedCharacter = character;
    character->obstacleStop = true;
}

void Obstacle::RespawnCharacter(Character* character) {
    if (!engine::IsAlive(character)) return;
    StartRoutine(RespawnRoutine(character));
}

engine::Routine Obstacle::RespawnRoutine(Character* character) {
    // The racer may be destroyed during the wait; the Ref then reads empty, where the raw pointer
    // would dangle.
    const engine::Ref<Character> racer(character);
    character->moving = false;
    character->falled = true;
    // WaitSeconds of 0 or less resumes on the next frame, as the rule asks.
    co_await engine::WaitSeconds{respawnDelay};
    Character* c = racer.get();
    if (!c) co_return;
    c->transform().SetPosition(respawnPoint());
    // Without this the racer would keep the speed of its fall after being moved.
    if (engine::Rigidbody* body = c->rigidbody()) body->SetVelocity(engine::Vec3(0));
    c->moving = true;
    c->falled = false;
}
