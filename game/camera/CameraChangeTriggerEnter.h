// A trigger volume in a level that switches the camera view when a racer (either one) enters,
// and fires its authored event list for every collider that enters.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "game/camera/ViewType.h"

class CameraChangeTriggerEnter : public engine::Behaviour {
public:
    ViewType view = ViewType::GamePlayView;
    /// Fired for every collider that enters, racer or not (after the view change).
    engine::EventList<> onPlayerEnter;

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeInfo<CameraChangeTriggerEnter>& t) {
        t.Field("view", &CameraChangeTriggerEnter::view)
            .Field("onPlayerEnter", &CameraChangeTriggerEnter::onPlayerEnter);
    }
};
