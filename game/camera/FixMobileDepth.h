// Makes the camera on this object also render a depth texture (phones leave it off by default).
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

class FixMobileDepth : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FixMobileDepth>&) {}

protected:
    /// Adds the depth flag to the camera's depth-texture mode; the other flags stay as they were.
    void Awake() override;
};
