/*
 * Builds, swaps and toggles the dummy shot a weapon displays. Start makes the first dummy and then
 * shows it; later calls to ChangeBulletVisual destroy the current one before copying the template
 * again. The show, hide and query methods work on that same copy and tolerate there being none.
 */
#include "engine/core/Scene.h"
#include "game/shooting/Weapon.h"

#include "engine/content/Instantiate.h"
#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/shooting/Bullet.h"

void Weapon::Reflect(engine::TypeInfo<Weapon>& t) {
    t.Field("bullet", &Weapon::bullet).Field("bulletVisualHolder", &Weapon::bulletVisualHolder);
}

GR_REGISTER_COMPONENT(Weapon);

void Weapon::Start() {
    ChangeBulletVisual();
    ShowBulletVisual();
}

// The shown or hidden state of the old dummy is not carried over to the new one.
void Weapon::ChangeBulletVisual() {
    if (Bullet* old = m_bulletVisual.get()) engine::Destroy(&old->sceneObject());
    // Cleared before the early return below, so a weapon without a template ends up with no dummy.
    m_bulletVisual.reset();
    const Bullet* source = bullet.get();
    if (!source) return;
    Bullet* copy = engine::Instantiate(*source);
    m_bulletVisual = copy;
    if (!copy) return;

    // A dummy only shows the loaded shot: it must neither fly, turn nor explode.
    copy->SetEnabled(false);
    if (engine::Rigidbody* body = copy->GetComponent<engine::Rigidbody>()) body->isKinematic = true;
    engine::SphereCollider* sphere = copy->sphereCollider.get();
    // Looks the collider up when the copy's own field is empty, so it still gets switched off.
    if (!sphere) sphere = copy->GetComponent<engine::SphereCollider>();
    if (sphere) sphere->SetEnabled(false);

    engine::Transform& t = copy->transform();
    t.SetParent(bulletVisualHolder.get(), true);
    // Set after parenting, because offset and rotation are relative to the holder.
    t.SetLocalPosition(copy->visualLocalOffset);
    t.SetLocalRotation(copy->visualLocalRotation);
}

void Weapon::ShowBulletVisual() {
    if (Bullet* visual = m_bulletVisual.get()) visual->sceneObject().SetActive(true);
}

void Weapon::HideBulletVisual() {
    if (Bullet* visual = m_bulletVisual.get()) visual->sceneObject().SetActive(false);
}

bool Weapon::IsVisualVisible() const {
    const Bullet* visual = m_bulletVisual.get();
    return visual && visual->sceneObject().activeSelf();
}
