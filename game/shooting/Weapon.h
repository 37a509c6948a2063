// The weapon a racer holds: names the bullet template the racer fires and shows a dummy copy of
// it (the loaded shot) while the racer may fire again. The dummy is a plain instantiation with
// its Bullet, physics and collider switched off, owned by the weapon; it is not pooled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
template <class T>
class TypeInfo;
}  // namespace engine
class Bullet;

class Weapon : public engine::Behaviour {
private:
    engine::Ref<Bullet> m_bulletVisual;

public:
    unsigned FrameMessages() const override { return 0; }
    /// The bullet template this weapon fires.
    engine::Ref<Bullet> bullet;
    /// Where the dummy copy sits.
    engine::Ref<engine::Transform> bulletVisualHolder;

    /// Replaces the dummy with a fresh copy of `bullet` under the holder.
    void ChangeBulletVisual();
    void ShowBulletVisual();
    void HideBulletVisual();
    bool IsVisualVisible() const;
    /// The dummy copy shown in the weapon, if any.
    Bullet* bulletVisual() const { return m_bulletVisual.get(); }

    static void Reflect(engine::TypeInfo<Weapon>& t);

protected:
    void Start() override;
};
