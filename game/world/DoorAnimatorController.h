// Opens and shuts a door through its animator's bool "Opened". Reached from authored event lists
// (an obstacle's onOpened and onClosed). Needs an Animator on its own object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
template <class T>
class TypeInfo;
}  // namespace engine

class DoorAnimatorController : public engine::Behaviour {
private:
    engine::Ref<engine::Animator> m_animator;

public:
    unsigned FrameMessages() const override { return 0; }
    static constexpr const char* OPENED = "Opened";

    void Open();
    void Close();

    static void Reflect(engine::TypeInfo<DoorAnimatorController>& t);

protected:
    void Awake() override;
};
