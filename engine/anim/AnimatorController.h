// An authored animator controller: the parameters an animator offers (with their defaults) and
// a list of states, each a clip with the parameter conditions under which it plays.
//
// Picking a state: the states are tried in list order and the first one whose conditions all
// hold is the one to play (a state without conditions always holds, so a last "Idle" entry
// works as the fallback). Moving to another state crossfades from the current pose over the
// state's `fade` seconds. Entering a state consumes the triggers its conditions test; while
// that state plays, those trigger conditions still count as holding, so a state reached by a
// trigger stays until another state takes over or its other conditions fail. Setting the
// trigger again restarts it. A state with `holdUntilDone` (one-shot clips such as a recoil) is
// not left before its clip has ended, and then no longer counts its triggers as holding.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

template <class R>
class RecordInfo;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    /// The value read before anything sets it (bools and triggers: non-zero is true).
    float defaultValue = 0;

    static void Reflect(RecordInfo<AnimatorParameter>& r);
};

enum class ConditionMode {
    If,      // bool or trigger set
    IfNot,   // bool or trigger not set
    Equals,  // int or float equal to the threshold
    NotEquals,
    Greater,
    Less,
};

struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be empty: the state holds the rest pose
    float speed = 1;
    /// A float parameter that multiplies the playback speed ("Run Speed"); empty for none.
    std::string speedParameter;
    /// Crossfade seconds into this state; negative: the controller's `defaultFade`.
    float fade = -1;
    bool holdUntilDone = false;
    std::vector<AnimatorCondition> when;

    static void Reflect(RecordInfo<AnimatorState>& r);
};

/// A float parameter that bends a descendant on top of whatever the states pose: `rotation`
/// (Euler degrees, about the descendant's parent axes) per unit of the parameter. The racers'
/// aim turns their gun arm this way.
struct AnimatorBend {
    std::string parameter;
    std::string path;
    Vec3 rotation{0, 0, 0};

    static void Reflect(RecordInfo<AnimatorBend>& r);
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    /// Applied after the states' pose, in order.
    std::vector<AnimatorBend> bends;
    float defaultFade = 0.15f;

    const AnimatorParameter* FindParameter(std::string_view parameterName) const;
    /// Index of the state with that name, or -1.
    int FindState(std::string_view stateName) const;
    float FadeInto(const AnimatorState& state) const { return state.fade < 0 ? defaultFade : state.fade; }

    static void Reflect(RecordInfo<AnimatorController>& r);
};

}  // namespace engine
