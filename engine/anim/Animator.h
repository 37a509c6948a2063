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
// the animator first bound its controller. A controller is read as it was when the animator
// bound it: after changing one in place (its states, conditions or defaults), call Rebind().
#pragma once

#include <cstdint>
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
        float number = 0;     // float and int values; bools and triggers as 0 / 1
        bool tested = false;  // a condition of the bound controller reads it
    };
    struct Channel {
        std::string path;
        ClipProperty property;
        Ref<Transform> target;
        Vec3 restVec{0, 0, 0};
        Quat restRot{1, 0, 0, 0};
        Vec3 fromVec{0, 0, 0};  // the pose when the current crossfade began
        Quat fromRot{1, 0, 0, 0};
        // Once the fade is over, a channel held by a single key (or its rest pose) comes out
        // the same every frame until the next state is entered: that result is kept here.
        bool settled = false;
        Vec3 settledVec{0, 0, 0};
        Quat settledRot{1, 0, 0, 0};
    };
    // A parameter name the controller reads every frame (a condition, a speed or a bend),
    // resolved to its place in m_values once it is set there. Values are only ever added, so a
    // place once found stays right; a name not found yet is looked up again only after the
    // list grew.
    struct Slot {
        std::string_view name;  // into the bound controller
        const AnimatorParameter* declared = nullptr;
        size_t seen = SIZE_MAX;  // m_values.size() at the last look-up
        int value = -1;
        bool condition = false;  // read by a state's condition
    };
    struct Bend {
        size_t channel;
        size_t slot;
        float amount = 0;  // the turn below was worked out for this amount (0: none yet)
        Vec3 rotation{0, 0, 0};
        Quat turn{1, 0, 0, 0};
    };
    static constexpr size_t NO_SLOT = SIZE_MAX;

    const Value* Find(std::string_view name) const;
    float Read(std::string_view name, AnimatorParameterType asType) const;
    const Value* SlotValue(size_t slot) const;
    /// Read() of the slot's parameter as a float.
    float ReadSlot(size_t slot) const;
    void Write(std::string_view name, AnimatorParameterType type, float number);
    /// `latched`: the condition belongs to the current state, whose triggers still count.
    bool Holds(const AnimatorCondition& c, size_t slot, bool latched) const;
    /// The first state whose conditions hold; `latchedState` keeps its consumed triggers.
    int PickState(int latchedState) const;
    /// PickState(), worked out again only after a value a condition reads changed.
    int Pick(int latchedState);
    void ConditionsChanged() const { ++m_conditionsVersion; }
    bool TestsSetTrigger(size_t state) const;
    void Enter(int state, float fade);
    void Bind();
    size_t SlotFor(std::string_view name);
    /// Points the slots at the controller's declared parameters again when that list moved.
    void CheckDeclared() const;
    size_t ChannelFor(const std::string& path, ClipProperty p);
    void Pose();

    std::vector<Value> m_values;
    std::vector<Channel> m_channels;
    // Per state and channel (state * channels + channel): the index of the clip track that
    // poses the channel, or -1 for its rest pose.
    std::vector<int> m_sources;
    mutable std::vector<Slot> m_slots;
    std::vector<size_t> m_conditionStart;  // per state, into m_conditionSlots (one past: the end)
    std::vector<size_t> m_conditionSlots;  // per condition of every state, in order
    std::vector<size_t> m_speedSlots;      // per state, NO_SLOT without a speed parameter
    std::vector<Bend> m_bends;             // per bend of the controller
    mutable const AnimatorParameter* m_declaredData = nullptr;
    mutable size_t m_declaredCount = 0;
    mutable uint64_t m_conditionsVersion = 1;
    uint64_t m_pickedVersion = 0;
    int m_pickedLatched = -1;
    int m_picked = -1;
    const AnimatorController* m_bound = nullptr;
    int m_state = -1;
    float m_stateTime = 0;
    float m_fadeTime = 0;
    float m_fadeDuration = 0;
};

}  // namespace engine
