// What the eye gets of slow motion: a screen overlay (a cool tint and darkened edges) that fades
// in as the time manager eases time down and is gone, not merely transparent, once time runs
// at its normal pace again. Real time does not matter: it follows the scale itself.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/GroupAlpha.h"

class SlowMotionCue : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return UpdateMessage; }
    /// Faded from 0 to `strength` with the slowing.
    engine::Ref<engine::GroupAlpha> group;
    /// Shown only while there is something to see.
    engine::Ref<engine::Transform> content;
    /// The group's alpha at full slow motion.
    float strength = 1;

    static void Reflect(engine::TypeInfo<SlowMotionCue>& t) {
        t.Field("group", &SlowMotionCue::group)
            .Field("content", &SlowMotionCue::content)
            .Field("strength", &SlowMotionCue::strength);
    }

protected:
    void Update() override;
};
