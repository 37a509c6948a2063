// Moves the game camera between the authored views with an eased transition on real time, so
// slow motion never slows the camera. At most one change runs; a new request starts from the
// pose the camera has at that moment, so the camera never jumps.
#pragma once

#include <vector>

#include "engine/content/Reflect.h"
#include "engine/core/Curve.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/camera/ViewData.h"
#include "game/camera/ViewType.h"
#include "game/common/SceneSingleton.h"

class CameraManager : public SceneSingleton<CameraManager> {
public:
    /// Maps transition time 0..1 to the fraction of the move (clamped to 0..1 when applied).
    engine::Curve curve;
    /// The object that is moved.
    engine::Ref<engine::Transform> camera;
    /// Transition time units per real second: a change lasts 1 / viewChangeSpeed seconds.
    float viewChangeSpeed = 1;
    /// Searched in order; the first entry of a type wins.
    std::vector<ViewData> viewDatas;

    /// Starts moving to the view; the first pose is set inside this call. A type without an
    /// entry is ignored (logged), and a change already running then goes on.
    void SetView(ViewType type);
    /// The same by the enumeration's value, for authored event lists.
    void SetView(int id);

    /// True while a view change runs.
    bool IsChangingView() const { return m_viewChange.IsRunning(); }

    static void Reflect(engine::TypeInfo<CameraManager>& t) {
        t.Field("curve", &CameraManager::curve)
            .Field("camera", &CameraManager::camera)
            .Field("viewChangeSpeed", &CameraManager::viewChangeSpeed)
            .Field("viewDatas", &CameraManager::viewDatas)
            .Method("SetView", static_cast<void (CameraManager::*)(int)>(&CameraManager::SetView));
    }

protected:
    void Start() override;

private:
    engine::Routine ViewChangeRoutine(engine::Vec3 localFromPos, engine::Quat localFromRot,
                                      engine::Vec3 localTargetPos, engine::Quat localTargetRot);
    void PoseAt(float t, const engine::Vec3& fromPos, const engine::Quat& fromRot, const engine::Vec3& toPos,
                const engine::Quat& toRot);

    engine::RoutineHandle m_viewChange;
};
