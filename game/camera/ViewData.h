// One entry of the camera manager's view list: which view it is and the anchor whose local pose
// the camera takes (anchors share the camera's parent).
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/camera/ViewType.h"

struct ViewData {
    ViewType viewType = ViewType::GamePlayView;
    engine::Ref<engine::Transform> transform;

    static void Reflect(engine::RecordInfo<ViewData>& r) {
        r.Field("viewType", &ViewData::viewType).Field("transform", &ViewData::transform);
    }
};
