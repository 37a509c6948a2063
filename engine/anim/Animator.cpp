/*
 * Turns named parameter values into a choice of state, and that state into a pose, once per
 * LateUpdate. Evaluate binds the controller if it is not the one already bound, advances the
 * clocks, lets PickState test conditions through Read, calls Enter on a change and finishes in
 * Pose. Bind flattens the clips' tracks into m_channels, one entry per path and property.
 * m_bindings and m_bendChannels hold indices into that list, so Bind rebuilds all three together.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

GR_REGISTER_COMPONENT(Animator);

namespace {

const char* KindName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

bool IsFlag(AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}

}  // namespace

// ---- Parameters ---------------------------------------------------------------------------

const Animator::Value* Animator::Find(std::string_view name) const {
    // Names are unique in this list because Write updates an existing entry before it appends one.
    for (const Value& v : m_values)
        if (v.name == name) return &v;
    return nullptr;
}

// A stored value wins over the controller's default and is returned as it is; `asType` only
// affects how a default is read.
float Animator::Read(std::string_view name, AnimatorParameterType asType) const {
    if (const Value* v = Find(name)) return v->number;
    if (controller)
        if (const AnimatorParameter* p = controller->FindParameter(name)) {
            // A flag default collapses to 0 or 1: a bool declared with 5 reads as 1, while a float
            // declared with 5 reads as 5.
            if (IsFlag(asType) || IsFlag(p->type)) return p->defaultValue != 0 ? 1.0f : 0.0f;
            return p->defaultValue;
        }
    return 0;
}

void Animator::Write(std::string_view name, AnimatorParameterType type, float number) {
    // The kind is taken from the stored value first, then from the controller, then from the
    // caller. A stored value therefore keeps its kind when the controller is swapped.
    AnimatorParameterType declared = type;
    if (const Value* v = Find(name))
        declared = v->type;
    else if (controller)
        if (const AnimatorParameter* p = controller->FindParameter(name)) declared = p->type;
    // A bool may be driven through a trigger call and the other way round; other kinds must match.
    if (declared != type && !(IsFlag(declared) && IsFlag(type))) {
        Log::Warning("Animator on '" + sceneObject().name + "': parameter '" + std::string(name) + "' is " +
                     KindName(declared) + ", not " + KindName(type));
        return;
    }
    for (Value& v : m_values)
        if (v.name == name) {
            v.number = number;
            return;
        }
    // Room for every parameter the controller offers at the first write, so that one first set
    // later in a race does not make the list grow.
    if (m_values.empty() && controller) m_values.reserve(controller->parameters.size() + 4);
    // Stores the declared kind, not the caller's: SetBool on a declared trigger still creates a
    // Trigger entry, which Enter can then consume.
    m_values.push_back({std::string(name), declared, number});
}

void Animator::SetFloat(std::string_view name, float value) {
    Write(name, AnimatorParameterType::Float, value);
}
float Animator::GetFloat(std::string_view name) const {
    return Read(name, AnimatorParameterType::Float);
}
void Animator::SetInteger(std::string_view name, int value) {
    // Integers share the float storage, so they are exact only up to 16777216 in magnitude.
    Write(name, AnimatorParameterType::Int, static_cast<float>(value));
}
int Animator::GetInteger(std::string_view name) const {
    // The cast drops the fraction towards zero: a stored 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int>(Read(name, AnimatorParameterType::Int));
}
void Animator::SetBool(std::string_view name, bool value) {
    Write(name, AnimatorParameterType::Bool, value ? 1.f : 0.f);
}
bool Animator::GetBool(std::string_view name) const {
    return Read(name, AnimatorParameterType::Bool) != 0;
}
void Animator::SetTrigger(std::string_view name) {
    Write(name, AnimatorParameterType::Trigger, 1);
}
void Animator::ResetTrigger(std::string_view name) {
    Write(name, AnimatorParameterType::Trigger, 0);
}

bool Animator::HasParameter(std::string_view name) const {
    return Find(name) || (controller && controller->FindParameter(name));
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    // The upper bound matters after a swap to a controller with fewer states, because m_state
    // keeps its old index until the next Evaluate binds.
    if (!controller || m_state < 0 || m_state >= static_cast<int>(controller->states.size())) return none;
    return controller->states[static_cast<size_t>(m_state)].name;
}

// ---- States -------------------------------------------------------------------------------

bool Animator::Holds(const AnimatorCondition& c, bool latched) const {
    // Enter has already zeroed the current state's triggers, so their numbers no longer show what
    // brought the state in; the kind of the stored entry is enough here.
    if (latched && c.mode == ConditionMode::If) {
        const Value* v = Find(c.parameter);
        if (v && v->type == AnimatorParameterType::Trigger) return true;
    }
    float v = Read(c.parameter, AnimatorParameterType::Float);
    switch (c.mode) {
        case ConditionMode::If:
            return v != 0;
        case ConditionMode::IfNot:
            // An unknown parameter reads as 0, so IfNot holds for it and If does not.
            return v == 0;
        case ConditionMode::Equals:
            return v == c.threshold;
        case ConditionMode::NotEquals:
            return v != c.threshold;
        case ConditionMode::Greater:
            return v > c.threshold;
        case ConditionMode::Less:
            return v < c.threshold;
    }
    return false;
}

// List order is priority. Only the state at `latchedState` gets latched triggers, and -1 matches
// no index, so then every trigger is judged by its number.
int Animator::PickState(int latchedState) const {
    const auto& states = controller->states;
    for (size_t i = 0; i < states.size(); ++i) {
        bool latched = static_cast<int>(i) == latchedState;
        if (std::all_of(states[i].when.begin(), states[i].when.end(),
                        [this, latched](auto& c) { return Holds(c, latched); }))
            return static_cast<int>(i);
    }
    return -1;
}

// Tells a trigger set again from one that is merely latched: Enter left the number at 0, so a
// non-zero value was written since.
bool Animator::TestsSetTrigger(const AnimatorState& s) const {
    for (const AnimatorCondition& c : s.when) {
        const Value* v = Find(c.parameter);
        if (v && v->type == AnimatorParameterType::Trigger && c.mode == ConditionMode::If && v->number != 0)
            return true;
    }
    return false;
}

// Consumes triggers, captures the starting pose and resets the clocks. Pose reads all of this, so
// Evaluate calls it before posing.
void Animator::Enter(int state, float fade) {
    const AnimatorState& s = controller->states[static_cast<size_t>(state)];
    // Every trigger named in a condition is cleared, whatever the condition's mode.
    for (const AnimatorCondition& c : s.when)
        for (Value& v : m_values)
            if (v.name == c.parameter && v.type == AnimatorParameterType::Trigger) v.number = 0;
    for (Channel& ch : m_channels)
        if (Transform* t = ch.target.get()) {
            // Read from the live transform rather than from a clip, so a fade that interrupts
            // another one starts from the blended pose on screen and does not jump.
            ch.fromVec = ch.property == ClipProperty::Scale ? t->localScale() : t->localPosition();
            ch.fromRot = t->localRotation();
        }
    m_state = state;
    m_stateTime = 0;
    m_fadeTime = 0;
    m_fadeDuration = fade;
}

void Animator::Evaluate(float dt) {
    if (!controller || controller->states.empty()) return;
    // Bind leaves m_state at -1, so a new controller goes through the first-state branch below in
    // this same call.
    if (m_bound != controller.get()) Bind();

    if (m_state >= 0) {
        const AnimatorState& cur = controller->states[static_cast<size_t>(m_state)];
        float rate = cur.speed * (cur.speedParameter.empty() ? 1.0f : GetFloat(cur.speedParameter));
        // Playback rate scales the clip clock but not the fade: with dt 0.02, speed 1.5 and a
        // speed parameter of 2, state time grows by 0.06 and fade time by 0.02.
        m_stateTime += dt * rate;
        m_fadeTime += dt;
        // A state without a clip counts as done, so holdUntilDone does not hold it. A looping clip
        // is never done, so with holdUntilDone its state stays until the controller is bound
        // again.
        bool done = !cur.clip || cur.clip->IsFinished(m_stateTime);
        if (!(cur.holdUntilDone && !done)) {
            // A finished one-shot lets go of the triggers that brought it in.
            int next = PickState(cur.holdUntilDone ? -1 : m_state);
            const AnimatorState* ns = next >= 0 ? &controller->states[static_cast<size_t>(next)] : nullptr;
            // The current state is picked again on most frames; entering it then would restart its
            // clip each time, so that needs a freshly set trigger. With no match (-1) the current
            // state simply plays on.
            if (ns && (next != m_state || TestsSetTrigger(*ns))) Enter(next, controller->FadeInto(*ns));
        }
    } else {
        int first = PickState(-1);
        Enter(first >= 0 ? first : 0, 0);  // the first pose is shown at once, without a fade
    }
    Pose();
}

// ---- Pose ---------------------------------------------------------------------------------

size_t Animator::ChannelFor(const std::string& path, ClipProperty p) {
    // States that animate the same property of the same path share one channel, which lets a
    // crossfade run from one clip to another on a single target.
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].property == p && m_channels[i].path == path) return i;
    Channel ch;
    ch.path = path;
    ch.property = p;
    // A path that finds nothing still gets a channel with an empty target, so the stored indices
    // stay valid and Pose skips it. The path is looked up again only by the next Bind.
    Transform* t = path.empty() ? &transform() : transform().FindPath(path);
    ch.target = Ref<Transform>(t);
    if (t) {
        ch.restVec = p == ClipProperty::Scale ? t->localScale() : t->localPosition();
        ch.restRot = t->localRotation();
    }
    ch.fromVec = ch.restVec;
    ch.fromRot = ch.restRot;
    m_channels.push_back(std::move(ch));
    return m_channels.size() - 1;
}

void Animator::Bind() {
    // Keep the rest pose of targets already bound: rebinding after a controller swap must not
    // take a half-animated pose as the new rest.
    std::vector<Channel> old = std::move(m_channels);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before ChannelFor
    // searches it.
    m_channels.clear();
    // One list per state, left empty for a state without a clip, so that m_state indexes it
    // directly.
    m_bindings.assign(controller->states.size(), {});
    for (size_t s = 0; s < controller->states.size(); ++s) {
        const auto& clip = controller->states[s].clip;
        if (!clip) continue;
        for (size_t k = 0; k < clip->tracks.size(); ++k) {
            const ClipTrack& track = clip->tracks[k];
            for (ClipProperty p : {ClipProperty::Position, ClipProperty::Rotation, ClipProperty::Scale})
                if (track.Has(p)) m_bindings[s].push_back({k, p, ChannelFor(track.path, p)});
        }
    }
    // A bend needs a rotation channel even when no clip turns its target. Pose then resets that
    // rotation every frame before multiplying the bend on; without the reset the bend would add up
    // frame after frame.
    m_bendChannels.clear();
    for (const AnimatorBend& bend : controller->bends)
        m_bendChannels.push_back(ChannelFor(bend.path, ClipProperty::Rotation));
    for (Channel& ch : m_channels)
        for (const Channel& o : old)
            if (o.property == ch.property && o.target.get() && o.target == ch.target) {
                ch.restVec = o.restVec;
                ch.restRot = o.restRot;
            }
    m_bound = controller.get();
    // The old index belonged to the previous state list; -1 makes Evaluate pick afresh.
    m_state = -1;
}

void Animator::Rebind() {
    // Emptying the channels first leaves Bind no old rest poses to carry over, so it keeps the
    // current pose as rest.
    m_channels.clear();
    m_bound = nullptr;
    if (controller && !controller->states.empty()) Bind();
}

void Animator::Pose() {
    const AnimatorState& s = controller->states[static_cast<size_t>(m_state)];
    // Scratch buffers kept between frames: a steady frame allocates nothing.
    auto& vec = m_poseVec;
    auto& rot = m_poseRot;
    vec.resize(m_channels.size());
    rot.resize(m_channels.size());
    // Every channel starts at rest and the clip overwrites only those it animates, so the others
    // ease back to rest through the same blend.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        vec[i] = m_channels[i].restVec;
        rot[i] = m_channels[i].restRot;
    }
    if (s.clip) {
        float t = s.clip->LocalTime(m_stateTime);
        for (const Binding& b : m_bindings[static_cast<size_t>(m_state)]) {
            const ClipTrack& track = s.clip->tracks[b.track];
            if (b.property == ClipProperty::Rotation)
                rot[b.channel] = track.SampleRotation(t);
            else
                vec[b.channel] = track.SampleVec(b.property, t);
        }
    }
    // With a fade of 0.15 s and 0.06 s elapsed the weight is 0.4. A zero fade takes the full
    // weight and avoids the division.
    float w = m_fadeDuration > 0 ? std::min(1.0f, m_fadeTime / m_fadeDuration) : 1.0f;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        Channel& ch = m_channels[i];
        Transform* target = ch.target.get();
        if (!target) continue;
        switch (ch.property) {
            case ClipProperty::Position:
                target->SetLocalPosition(LerpUnclamped(ch.fromVec, vec[i], w));
                break;
            case ClipProperty::Scale:
                target->SetLocalScale(LerpUnclamped(ch.fromVec, vec[i], w));
                break;
            case ClipProperty::Rotation:
                target->SetLocalRotation(Nlerp(ch.fromRot, rot[i], w));
                break;
        }
    }
    // Bends come after the blend because the loop above overwrites rotations. Two bends on one
    // path add up, as each reads the rotation the previous one left.
    for (size_t b = 0; b < m_bendChannels.size(); ++b) {
        const AnimatorBend& bend = controller->bends[b];
        Transform* target = m_channels[m_bendChannels[b]].target.get();
        const float amount = Read(bend.parameter, AnimatorParameterType::Float);
        if (target && amount != 0)
            target->SetLocalRotation(Euler(bend.rotation * amount) * target->localRotation());
    }
}

void Animator::LateUpdate() {
    Evaluate(Time::deltaTime() * speed);
}

}  // namespace engine
