// The parameterised animator of characters and doors.
//
// Parameters are named values of four kinds (float, int, bool, trigger). Reading a parameter
// that was never set gives its default: the controller's declared default, or zero / false when
// the controller does not declare it (or there is no controller). Setting an undeclared
// parameter creates it; setting a declared one through the wrong kind is ignored with a warning.
// A trigger stays set until a state that tests it is entered, or until ResetTrigger.
//
// With a controller (AnimatorController.h) the animator picks a state from the parameters and
// poses the descendants its clips name. It advances once per frame in its own LateUpdate, on
// game time × `speed` (slow motion slows it), after every Update has set this frame's
// parameters. Body parts the current clip does not animate ease back to the pose they had when
// the animator first bound its controller.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

class Animator : public Behaviour {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    /// True once the parameter was set here or the controller declares it.
    bool HasParameter(std::string_view name) const;

    /// The state playing now (-1 before the first evaluation or without a controller).
    int currentState() const { return m_state; }
    /// Its name, or "" when none plays.
    const std::string& currentStateName() const;
    /// Seconds of play in the current state (speed applied).
    float stateTime() const { return m_stateTime; }
    bool IsInTransition() const { return m_fadeDuration > 0 && m_fadeTime < m_fadeDuration; }

    /// Advances by `dt` seconds of animation time: picks the state, crossfades, poses the body.
    /// LateUpdate calls it with the frame's game time × speed; tests may call it directly.
    void Evaluate(float dt);
    /// Resolves the clips' target paths again (after the hierarchy below changed) and takes the
    /// current pose as the rest pose.
    void Rebind();

    static void Reflect(TypeInfo<Animator>& t) {
        t.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
    }

protected:
    void LateUpdate() override;

private:
    struct Value {
        std::string name;
        AnimatorParameterType type;
        float number = 0;  // float and int values; bools and triggers as 0 / 1
    };
    struct Channel {
        std::string path;
        ClipProperty property;
        Ref<Transform> target;
        Vec3 restVec{0, 0, 0};
        Quat restRot{1, 0, 0, 0};
        Vec3 fromVec{0, 0, 0};  // the pose when the current crossfade began
        Quat fromRot{1, 0, 0, 0};
    };
    struct Binding {
        size_t track;
        ClipProperty property;
        size_t channel;
    };

    const Value* Find(std::string_view name) const;
    float Read(std::string_view name, AnimatorParameterType asType) const;
    void Write(std::string_view name, AnimatorParameterType type, float number);
    /// `latched`: the condition belongs to the current state, whose triggers still count.
    bool Holds(const AnimatorCondition& c, bool latched) const;
    /// The first state whose conditions hold; `latchedState` keeps its consumed triggers.
    int PickState(int latchedState) const;
    bool TestsSetTrigger(const AnimatorState& s) const;
    void Enter(int state, float fade);
    void Bind();
    size_t ChannelFor(const std::string& path, ClipProperty p);
    void Pose();

    std::vector<Value> m_values;
    std::vector<Channel> m_channels;
    std::vector<std::vector<Binding>> m_bindings;  // per state
    std::vector<size_t> m_bendChannels;            // per bend of the controller
    std::vector<Vec3> m_poseVec;
    std::vector<Quat> m_poseRot;
    const AnimatorController* m_bound = nullptr;
    int m_state = -1;
    float m_stateTime = 0;
    float m_fadeTime = 0;
    float m_fadeDuration = 0;
};

}  // namespace engine
