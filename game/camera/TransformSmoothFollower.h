// Makes an object trail another object's world position by a fixed fraction of the remaining
// distance per move (not scaled by frame time), never below a height floor. The rotation is
// left alone. Exactly one of the three moments moves it, as `m_updateType` says.
#pragma once

#include <cstdint>

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class TransformSmoothFollower : public engine::Behaviour {
public:
    enum class UpdateType : int32_t {
        Update = 0,       // once each frame
        FixedUpdate = 1,  // once each physics step
        LateUpdate = 2,   // once each frame, after every Update
    };

    /// Followed by world position; empty (or destroyed) stops the following where it is.
    engine::Ref<engine::Transform> target;
    /// Fraction of the remaining distance covered per move, clamped to 0..1.
    float smoothness = 0;
    /// Lowest world height the follower takes.
    float minYHeight = 0;

    UpdateType updateType() const { return m_updateType; }
    /// For code that builds a follower; content sets `m_updateType` directly.
    void SetUpdateType(UpdateType type) { m_updateType = type; }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<TransformSmoothFollower>& t) {
        t.Field("target", &TransformSmoothFollower::target)
            .Field("m_updateType", &TransformSmoothFollower::m_updateType)
            .Field("smoothness", &TransformSmoothFollower::smoothness)
            .Field("minYHeight", &TransformSmoothFollower::minYHeight);
    }

private:
    void UpdatePosition();

    UpdateType m_updateType = UpdateType::Update;
};

GR_REGISTER_ENUM(TransformSmoothFollower::UpdateType,
                 {{"Update", TransformSmoothFollower::UpdateType::Update},
                  {"FixedUpdate", TransformSmoothFollower::UpdateType::FixedUpdate},
                  {"LateUpdate", TransformSmoothFollower::UpdateType::LateUpdate}});
