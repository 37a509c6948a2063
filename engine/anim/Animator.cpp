/*
 * Picks a state from named parameter values, then writes that state's clip, blended from the pose
 * it took over, onto the object and its descendants. Setters go through Write, which raises a
 * version number when a value some condition reads has changed; Pick repeats its search on a new
 * version. Evaluate runs in a fixed order: Bind if the controller was swapped, CheckDeclared, time
 * and state choice, Enter on a change, then Pose. Bind turns names and paths into indexes (slots
 * for parameters, channels for a target and property) that the later steps share, so these tables
 * must be rebuilt together.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/PoseWrite.h"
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
    // Reached by a value outside the enum. The warning in Write joins the result to a string, so
    // it must not be null.
    return "?";
}

// Both kinds are kept as 0 or 1 in the same float, which is why Read and Write let one stand in
// for the other.
bool IsFlag(AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}

}  // namespace

// ---- Parameters ---------------------------------------------------------------------------

const Animator::Value* Animator::Find(std::string_view name) const {
    for (const Value& v : m_values)
        if (v.name == name) return &v;
    return nullptr;
}

// A value that was set comes back as stored, whatever kind is asked for. A declared default is
// reduced to 0 or 1 if either side is a flag: an int default of 5 reads as 5 through GetInteger
// and as 1 through GetBool.
float Animator::Read(std::string_view name, AnimatorParameterType asType) const {
    if (const Value* v = Find(name)) return v->number;
    if (controller)
        if (const AnimatorParameter* p = controller->FindParameter(name)) {
            if (IsFlag(asType) || IsFlag(p->type)) return p->defaultValue != 0 ? 1.0f : 0.0f;
            return p->defaultValue;
        }
    return 0;
}

// Finds the slot's value by index, not by pointer, because a growing m_values may move its
// elements. Null means the parameter has not been set, and the caller falls back to the default.
const Animator::Value* Animator::SlotValue(size_t slot) const {
    Slot& s = m_slots[slot];
    if (s.value < 0) {
        // With three values searched in vain, `seen` is 3 and the search is skipped until a fourth
        // is added. SIZE_MAX at the start lets the first look-up through.
        if (s.seen == m_values.size()) return nullptr;
        s.seen = m_values.size();
        for (size_t i = 0; i < m_values.size(); ++i)
            if (m_values[i].name == s.name) {
                s.value = static_cast<int>(i);
                break;
            }
        if (s.value < 0) return nullptr;
    }
    return &m_values[static_cast<size_t>(s.value)];
}

// The default comes from the pointer kept in the slot, so CheckDeclared must have run since the
// controller's parameter list last moved.
float Animator::ReadSlot(size_t slot) const {
    if (const Value* v = SlotValue(slot)) return v->number;
    if (const AnimatorParameter* p = m_slots[slot].declared)
        return IsFlag(p->type) ? (p->defaultValue != 0 ? 1.0f : 0.0f) : p->defaultValue;
    return 0;
}

void Animator::CheckDeclared() const {
    const auto& declared = controller->parameters;
    // A changed address or length shows that the vector was reallocated or resized, which would
    // leave the slots' pointers dangling. An edit that keeps both goes unnoticed here.
    if (declared.data() == m_declaredData && declared.size() == m_declaredCount) return;
    m_declaredData = declared.data();
    m_declaredCount = declared.size();
    for (Slot& s : m_slots) s.declared = controller->FindParameter(s.name);
    ++m_conditionsVersion;  // the defaults conditions read may have changed
}

// One name gets one slot, so a condition and a bend on the same parameter share its look-up. The
// name is stored as a view into the controller's states or bends, and those strings must outlive
// the slot.
size_t Animator::SlotFor(std::string_view name) {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].name == name) return i;
    m_slots.push_back({name, controller->FindParameter(name)});
    return m_slots.size() - 1;
}

// The value keeps the kind it was first stored with, not that of the call: SetBool on a declared
// trigger stores a trigger, which Enter will consume like any other.
void Animator::Write(std::string_view name, AnimatorParameterType type, float number) {
    Value* set = nullptr;
    for (Value& v : m_values)
        if (v.name == name) {
            set = &v;
            break;
        }
    // A stored value's kind goes before the controller's declaration; an undeclared new name takes
    // the kind of the call.
    AnimatorParameterType declared = type;
    if (set)
        declared = set->type;
    else if (controller)
        if (const AnimatorParameter* p = controller->FindParameter(name)) declared = p->type;
    // A bool may be driven through a trigger call and the other way round; other kinds must match.
    if (declared != type && !(IsFlag(declared) && IsFlag(type))) {
        Log::Warning("Animator on '" + sceneObject().name + "': parameter '" + std::string(name) + "' is " +
                     KindName(declared) + ", not " + KindName(type));
        return;
    }
    if (set) {
        // Writing the same bits again, or a value that no condition reads, leaves the picked state
        // valid. A speed parameter set every frame thus costs no new search.
        if (set->tested && !anim::SameBits(set->number, number)) ConditionsChanged();
        set->number = number;
        return;
    }
    // Room for every parameter the controller offers at the first write, so that one first set
    // later in a race does not make the list grow.
    if (m_values.empty() && controller) m_values.reserve(controller->parameters.size() + 4);
    // The slots name the bound controller's parameters; a controller swapped in since is bound
    // (and every value marked afresh) at the next evaluation.
    bool tested = false;
    if (m_bound && m_bound == controller.get())
        for (const Slot& s : m_slots) tested = tested || (s.condition && s.name == name);
    // Values are appended and not reordered, since the slots remember their indexes.
    m_values.push_back({std::string(name), declared, number, tested});
    // A first write replaces the default the conditions have been reading, so the earlier pick may
    // be out of date even if the numbers agree.
    if (tested) ConditionsChanged();
}

void Animator::SetFloat(std::string_view name, float value) {
    Write(name, AnimatorParameterType::Float, value);
}
float Animator::GetFloat(std::string_view name) const {
    return Read(name, AnimatorParameterType::Float);
}
void Animator::SetInteger(std::string_view name, int value) {
    // Integers share the float storage, which is exact for every whole number up to 16777216 in
    // size.
    Write(name, AnimatorParameterType::Int, static_cast<float>(value));
}
int Animator::GetInteger(std::string_view name) const {
    // The cast drops the fraction towards zero: a float parameter of 2.7 reads as 2, and -2.7 as
    // -2.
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
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    if (!controller || m_state < 0 || m_state >= static_cast<int>(controller->states.size())) return none;
    return controller->states[static_cast<size_t>(m_state)].name;
}

// ---- States -------------------------------------------------------------------------------

bool Animator::Holds(const AnimatorCondition& c, size_t slot, bool latched) const {
    if (latched && c.mode == ConditionMode::If) {
        // Enter has already set the trigger back to 0, so its number would fail here. Having a
        // stored trigger value is enough while the state is latched; other condition modes still
        // look at the number.
        const Value* v = SlotValue(slot);
        if (v && v->type == AnimatorParameterType::Trigger) return true;
    }
    float v = ReadSlot(slot);
    switch (c.mode) {
        case ConditionMode::If:
            return v != 0;
        case ConditionMode::IfNot:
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

int Animator::Pick(int latchedState) {
    // The latched state is part of the key because the same values can give another answer with
    // it. The versions start at 0 and 1, so the first call does search.
    if (m_pickedVersion != m_conditionsVersion || m_pickedLatched != latchedState) {
        m_picked = PickState(latchedState);
        m_pickedVersion = m_conditionsVersion;
        m_pickedLatched = latchedState;
    }
    return m_picked;
}

int Animator::PickState(int latchedState) const {
    const auto& states = controller->states;
    for (size_t i = 0; i < states.size(); ++i) {
        const bool latched = static_cast<int>(i) == latchedState;
        const std::vector<AnimatorCondition>& when = states[i].when;
        // The slots of all conditions lie in one row. States with 2, 0 and 3 conditions have
        // starts 0, 2, 2 and the end 5, so the third state reads slots 2 to 4.
        const size_t* slots = m_conditionSlots.data() + m_conditionStart[i];
        bool all = true;
        for (size_t k = 0; k < when.size() && all; ++k) all = Holds(when[k], slots[k], latched);
        if (all) return static_cast<int>(i);
    }
    // No state holds: Evaluate then stays in the current state, or begins with state 0 if none was
    // playing.
    return -1;
}

// Tells a trigger set anew from one that is merely latched: entering the state zeroed it, so a
// non-zero number means another SetTrigger call, and Evaluate restarts the state.
bool Animator::TestsSetTrigger(size_t state) const {
    const std::vector<AnimatorCondition>& when = controller->states[state].when;
    const size_t* slots = m_conditionSlots.data() + m_conditionStart[state];
    for (size_t k = 0; k < when.size(); ++k) {
        const Value* v = SlotValue(slots[k]);
        if (v && v->type == AnimatorParameterType::Trigger && when[k].mode == ConditionMode::If &&
            v->number != 0)
            return true;
    }
    return false;
}

void Animator::Enter(int state, float fade) {
    const AnimatorState& s = controller->states[static_cast<size_t>(state)];
    for (const AnimatorCondition& c : s.when)
        for (Value& v : m_values)
            if (v.name == c.parameter && v.type == AnimatorParameterType::Trigger &&
                !anim::SameBits(v.number, 0.0f)) {
                v.number = 0;
                // Zeroing a trigger changes what conditions read, so the pick made with it set
                // must not be reused.
                ConditionsChanged();
            }
    // The fade starts from what the transforms hold now, not from the old state's clip, so a fade
    // interrupted halfway goes on without a jump. The settled results belong to the state being
    // left.
    for (Channel& ch : m_channels) {
        ch.settled = false;
        if (Transform* t = ch.target.get()) {
            ch.fromVec = ch.property == ClipProperty::Scale ? t->localScale() : t->localPosition();
            ch.fromRot = t->localRotation();
        }
    }
    m_state = state;
    m_stateTime = 0;
    m_fadeTime = 0;
    m_fadeDuration = fade;
}

void Animator::Evaluate(float dt) {
    if (!controller || controller->states.empty()) return;
    // Bind resets m_state to -1, so a new controller goes through the first-state branch below and
    // no index from the old one is used.
    if (m_bound != controller.get()) Bind();
    CheckDeclared();

    if (m_state >= 0) {
        const AnimatorState& cur = controller->states[static_cast<size_t>(m_state)];
        const size_t speedSlot = m_speedSlots[static_cast<size_t>(m_state)];
        // The speeds multiply: with a state speed of 1.5, a parameter of 2 and a dt of 0.02, the
        // clip moves on 0.06 seconds.
        float rate = cur.speed * (speedSlot == NO_SLOT ? 1.0f : ReadSlot(speedSlot));
        m_stateTime += dt * rate;
        // The fade runs on plain dt, so it still finishes when the speed parameter is 0 and the
        // clip stands still.
        m_fadeTime += dt;
        // A state without a clip counts as done, so holdUntilDone cannot keep the animator in it.
        bool done = !cur.clip || cur.clip->IsFinished(m_stateTime);
        if (!(cur.holdUntilDone && !done)) {
            // A finished one-shot lets go of the triggers that brought it in.
            int next = Pick(cur.holdUntilDone ? -1 : m_state);
            const AnimatorState* ns = next >= 0 ? &controller->states[static_cast<size_t>(next)] : nullptr;
            // Picking the current state again lets it play on; only a freshly set trigger enters
            // it once more from time 0.
            if (ns && (next != m_state || TestsSetTrigger(static_cast<size_t>(next))))
                Enter(next, controller->FadeInto(*ns));
        }
    } else {
        int first = Pick(-1);
        Enter(first >= 0 ? first : 0, 0);  // the first pose is shown at once, without a fade
    }
    Pose();
}

// ---- Pose ---------------------------------------------------------------------------------

size_t Animator::ChannelFor(const std::string& path, ClipProperty p) {
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].property == p && m_channels[i].path == path) return i;
    Channel ch;
    ch.path = path;
    ch.property = p;
    // An empty path means the animator's own object. A path that finds nothing still gets a
    // channel, with an empty target that Pose skips, so the channel numbers stay in step.
    Transform* t = path.empty() ? &transform() : transform().FindPath(path);
    ch.target = Ref<Transform>(t);
    if (t) {
        ch.restVec = p == ClipProperty::Scale ? t->localScale() : t->localPosition();
        ch.restRot = t->localRotation();
    }
    // The fade start is given a valid value here; Enter replaces it for channels that have a
    // target.
    ch.fromVec = ch.restVec;
    ch.fromRot = ch.restRot;
    m_channels.push_back(std::move(ch));
    return m_channels.size() - 1;
}

void Animator::Bind() {
    // Keep the rest pose of targets already bound: rebinding after a controller swap must not
    // take a half-animated pose as the new rest.
    std::vector<Channel> old = std::move(m_channels);
    m_channels.clear();
    const auto& states = controller->states;
    struct Binding {
        size_t state;
        size_t track;
        size_t channel;
    };
    // Gathered first and stored afterwards: the width of a row in m_sources is the number of
    // channels, known only once every clip and bend has asked for its own.
    std::vector<Binding> bindings;
    for (size_t s = 0; s < states.size(); ++s) {
        const auto& clip = states[s].clip;
        if (!clip) continue;
        for (size_t k = 0; k < clip->tracks.size(); ++k) {
            const ClipTrack& track = clip->tracks[k];
            for (ClipProperty p : {ClipProperty::Position, ClipProperty::Rotation, ClipProperty::Scale})
                if (track.Has(p)) bindings.push_back({s, k, ChannelFor(track.path, p)});
        }
    }
    // A bent target needs a rotation channel even if no clip turns it. Pose then rewrites its base
    // rotation each frame, and the bend does not pile up on last frame's result.
    std::vector<size_t> bendChannels;
    for (const AnimatorBend& bend : controller->bends)
        bendChannels.push_back(ChannelFor(bend.path, ClipProperty::Rotation));
    // A later track for the same target and property wins, as it did when each was sampled in turn.
    m_sources.assign(states.size() * m_channels.size(), -1);
    // With 4 channels, state 2 and channel 1 land at index 2 * 4 + 1 = 9.
    for (const Binding& b : bindings)
        m_sources[b.state * m_channels.size() + b.channel] = static_cast<int>(b.track);
    // Matched by the target object and property, not by path, so the rest pose survives a new
    // controller that reaches the same object.
    for (Channel& ch : m_channels)
        for (const Channel& o : old)
            if (o.property == ch.property && o.target.get() && o.target == ch.target) {
                ch.restVec = o.restVec;
                ch.restRot = o.restRot;
            }

    // The old slots hold names that point into the previous controller, so they are dropped before
    // any look-up by name.
    m_slots.clear();
    m_conditionStart.clear();
    m_conditionSlots.clear();
    m_speedSlots.clear();
    for (const AnimatorState& s : states) {
        m_conditionStart.push_back(m_conditionSlots.size());
        for (const AnimatorCondition& c : s.when) {
            m_conditionSlots.push_back(SlotFor(c.parameter));
            m_slots[m_conditionSlots.back()].condition = true;
        }
        m_speedSlots.push_back(s.speedParameter.empty() ? NO_SLOT : SlotFor(s.speedParameter));
    }
    // The extra entry closes the last state's range.
    m_conditionStart.push_back(m_conditionSlots.size());
    m_bends.clear();
    for (size_t b = 0; b < controller->bends.size(); ++b)
        m_bends.push_back({bendChannels[b], SlotFor(controller->bends[b].parameter)});
    m_declaredData = controller->parameters.data();
    m_declaredCount = controller->parameters.size();
    // Values can be set before any controller is bound, or outlive one, so their marks are worked
    // out again for the new conditions.
    for (Value& v : m_values) {
        v.tested = false;
        for (const Slot& s : m_slots) v.tested = v.tested || (s.condition && s.name == v.name);
    }
    // The cached pick is an index into the former list of states and must not be used again.
    ConditionsChanged();

    m_bound = controller.get();
    m_state = -1;
}

void Animator::Rebind() {
    // Without old channels Bind has no rest pose to carry over, and takes the transforms' present
    // pose instead.
    m_channels.clear();
    // Left null if there is nothing to bind now, so that a later Evaluate binds once states exist.
    m_bound = nullptr;
    if (controller && !controller->states.empty()) Bind();
}

void Animator::Pose() {
    const size_t state = static_cast<size_t>(m_state);
    const AnimationClip* clip = controller->states[state].clip.get();
    const float t = clip ? clip->LocalTime(m_stateTime) : 0;
    // A fade of 0.2 seconds that has run for 0.05 gives 0.25. A zero fade skips the division and
    // shows the clip in full.
    const float w = m_fadeDuration > 0 ? std::min(1.0f, m_fadeTime / m_fadeDuration) : 1.0f;
    const size_t count = m_channels.size();
    const int* sources = m_sources.data() + state * count;
    for (size_t i = 0; i < count; ++i) {
        Channel& ch = m_channels[i];
        Transform* target = ch.target.get();
        if (!target) continue;
        // An index of -1 turns into a huge number here, so the sign is tested on the original
        // before this one is used.
        const size_t source = static_cast<size_t>(sources[i]);
        const ClipTrack* track =
            clip && sources[i] >= 0 && source < clip->tracks.size() ? &clip->tracks[source] : nullptr;
        if (ch.property == ClipProperty::Rotation) {
            if (!ch.settled) {
                const Quat pose = track ? track->SampleRotation(t) : ch.restRot;
                ch.settledRot = Nlerp(ch.fromRot, pose, w);
                // Past the end of the fade, std::min returns exactly 1, so the plain comparison is
                // reliable. Several keys may still move, and such a channel is sampled each time.
                ch.settled = w == 1.0f && (!track || track->rotation.size() == 1);
            }
            // Written even when settled, because a bend further down may have turned the target
            // last frame.
            anim::WriteLocalRotation(*target, ch.settledRot);
            continue;
        }
        if (!ch.settled) {
            const Vec3 pose = track ? track->SampleVec(ch.property, t) : ch.restVec;
            ch.settledVec = LerpUnclamped(ch.fromVec, pose, w);
            const std::vector<VecKey>* keys = nullptr;
            if (track) keys = ch.property == ClipProperty::Scale ? &track->scale : &track->position;
            ch.settled = w == 1.0f && (!keys || keys->size() == 1);
        }
        if (ch.property == ClipProperty::Scale)
            anim::WriteLocalScale(*target, ch.settledVec);
        else
            anim::WriteLocalPosition(*target, ch.settledVec);
    }
    // Runs after the loop above, so each turn is applied to this frame's base rotation.
    for (size_t b = 0; b < m_bends.size(); ++b) {
        Bend& bend = m_bends[b];
        Transform* target = m_channels[bend.channel].target.get();
        const float amount = ReadSlot(bend.slot);
        if (!target || amount == 0) continue;
        // The turn for an aim held still is the one worked out last frame.
        const Vec3 rotation = controller->bends[b].rotation;
        // The stored amount starts at 0 and a zero amount has already been skipped, so the first
        // use works out the turn. A rotation of 30 degrees per unit and an amount of 1.5 give 45.
        if (!anim::SameBits(bend.amount, amount) || !anim::SameBits(bend.rotation, rotation)) {
            bend.amount = amount;
            bend.rotation = rotation;
            bend.turn = Euler(rotation * amount);
        }
        target->SetLocalRotation(bend.turn * target->localRotation());
    }
}

void Animator::LateUpdate() {
    Evaluate(Time::deltaTime() * speed);
}

}  // namespace engine
