/*
 * Turns a view request into a coroutine that blends the camera's local pose towards an anchor's.
 * SetView looks the view up, stops the running change and hands start and target poses to the new
 * routine by value. Each frame the routine advances its time and lets PoseAt apply the curve, then
 * writes the exact target and ends.
 */
#include "game/camera/CameraManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

GR_REGISTER_COMPONENT(CameraManager);

void CameraManager::Start() {
    // Even the opening view is reached by a transition from the authored pose.
    SetView(ViewType::GamePlayView);
}

void CameraManager::SetView(int id) {
    // The number is not checked here; one that matches no entry ends in the warning below.
    SetView(static_cast<ViewType>(id));
}

void CameraManager::SetView(ViewType type) {
    const ViewData* view = nullptr;
    for (const ViewData& v : viewDatas)
        if (v.viewType == type) {
            view = &v;
            break;
        }
    // The search stops at the first match, so an entry without a transform fails the request even
    // if a later one of that type has it.
    if (!view || !view->transform) {
        std::string name(engine::EnumName(type));
        // A value without a name is logged as its number.
        if (name.empty()) name = std::to_string(static_cast<int>(type));
        engine::Log::Warning("CameraManager: no view for " + name + ", request ignored");
        return;
    }
    // Stopped only after the lookup succeeded, which is what lets a failed request leave the
    // running change alone.
    StopRoutine(m_viewChange);
    engine::Transform* cam = camera.get();
    if (!cam) return;
    // The anchor is read now; later movement of it is not followed.
    const engine::Transform& anchor = *view->transform;
    // Both poses are local, so the camera lands on the anchor in the world only if their parents
    // share the same frame.
    m_viewChange = StartRoutine(ViewChangeRoutine(cam->localPosition(), cam->localRotation(),
                                                  anchor.localPosition(), anchor.localRotation()));
}

void CameraManager::PoseAt(float t, const engine::Vec3& fromPos, const engine::Quat& fromRot,
                           const engine::Vec3& toPos, const engine::Quat& toRot) {
    engine::Transform* cam = camera.get();
    if (!cam) return;
    // The clamp cuts off overshoot: a curve value of 1.1 is applied as 1.
    float e = engine::Clamp01(curve.Evaluate(t));
    cam->SetLocalPosition(fromPos + (toPos - fromPos) * e);
    cam->SetLocalRotation(engine::Nlerp(fromRot, toRot, e));
}

engine::Routine CameraManager::ViewChangeRoutine(engine::Vec3 localFromPos, engine::Quat localFromRot,
                                                 engine::Vec3 localTargetPos, engine::Quat localTargetRot) {
    float t = 0;
    PoseAt(t, localFromPos, localFromRot, localTargetPos, localTargetRot);
    co_await engine::NextFrame{};
    while (true) {
        // Real time: slow motion and a paused game leave the camera's pace unchanged.
        t += engine::Time::unscaledDeltaTime() * viewChangeSpeed;
        // With viewChangeSpeed 0.5 and frames of 0.02 s, t grows by 0.01, so the move takes about
        // 100 frames. The end pose bypasses the curve, which need not reach 1.
        if (t >= 1) {
            if (engine::Transform* cam = camera.get()) {
                cam->SetLocalPosition(localTargetPos);
                cam->SetLocalRotation(localTargetRot);
            }
            co_return;
        }
        PoseAt(t, localFromPos, localFromRot, localTargetPos, localTargetRot);
        co_await engine::NextFrame{};
    }
}
