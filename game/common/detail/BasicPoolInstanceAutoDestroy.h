// The body shared by the two copies of the auto-release component. Each copy returns its object
// to the manager of its own copy (`Manager`).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace pool_detail {

template <class Manager>
class BasicPoolInstanceAutoDestroy : public engine::Behaviour {
public:
    /// Seconds of game time a copy stays out before it returns itself (slow motion stretches it).
    float delayTime = 1;

protected:
    /// Every activation (a pool handing the copy out, or an active instantiation) starts a full
    /// new delay.
    void OnEnable() override { m_release = StartRoutine(ReleaseAfterDelay()); }
    /// Released by someone else first (the pool deactivates the copy): the pending release ends.
    void OnDisable() override { StopRoutine(m_release); }

private:
    engine::Routine ReleaseAfterDelay() {
        co_await engine::WaitSeconds{delayTime};
        if (Manager* manager = Manager::instance.get()) manager->ReleaseInstance(&sceneObject());
    }

    engine::RoutineHandle m_release;
};

}  // namespace pool_detail
