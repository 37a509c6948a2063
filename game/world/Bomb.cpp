#include "game/world/Bomb.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/audio/SoundManager.h"
#include "game/world/HitListener.h"
#include "game/world/World.h"

void Bomb::Reflect(engine::TypeInfo<Bomb>& t) {
    t.Field("effectType", &Bomb::effectType)
        .Field("range", &Bomb::range)
        .Field("force", &Bomb::force)
        .Field("exploded", &Bomb::exploded)
        .Method("Explode", &Bomb::Explode);
}

GR_REGISTER_COMPONENT(Bomb);

void Bomb::Explode() {
    if (exploded) return;
    // Set before the blast: the blast may reach listeners that set this bomb off again.
    exploded = true;
    SoundManager::PlayCue(SoundCue::Bomb, transform().position());
    // The bomb's own listener is the creator, so its own blast does not hit it; one on a child
    // object is not, and is hit like any other.
    World::CreateExplosion(transform().position(), range, force, effectType, GetComponent<HitListener>(),
                           nullptr);
}
