#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/PoseWrite.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Index of the last key at or before `time` (keys sorted by time, at least two, `time` after
// the first and before the last). The segment found last time is tried first, then the next
// one: a clip played forward finds its segment there nearly every frame. Either is taken only
// when it is the one the search would find, so the hint never changes a result.
template <class K>
size_t Segment(const std::vector<K>& keys, float time, uint32_t& hint) {
    const size_t h = hint;
    if (h + 1 < keys.size() && keys[h].time <= time) {
        if (time < keys[h + 1].time) return h;
        if (h + 2 < keys.size() && time < keys[h + 2].time) {  // at or after keys[h + 1] already
            hint = static_cast<uint32_t>(h + 1);
            return h + 1;
        }
    }
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const K& k) { return t < k.time; });
    const size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    hint = static_cast<uint32_t>(i);
    return i;
}

template <class K>
float Fraction(const K& a, const K& b, float time) {
    float span = b.time - a.time;
    return span > 0 ? (time - a.time) / span : 1.0f;
}

Vec3 SampleKeys(const std::vector<VecKey>& keys, float time, uint32_t& hint) {
    // Written so that NaN takes the first key: it fails every comparison, and letting it
    // through to the search would index one past the last key.
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    size_t i = Segment(keys, time, hint);
    const VecKey& a = keys[i];
    const VecKey& b = keys[i + 1];
    return LerpUnclamped(a.value, b.value, Fraction(a, b, time));
}

void SampleTrack(const ClipTrack& track, Transform& target, float time) {
    if (!track.position.empty())
        anim::WriteLocalPosition(target, track.SampleVec(ClipProperty::Position, time));
    if (!track.rotation.empty()) anim::WriteLocalRotation(target, track.SampleRotation(time));
    if (!track.scale.empty()) anim::WriteLocalScale(target, track.SampleVec(ClipProperty::Scale, time));
}

}  // namespace

bool ClipTrack::Has(ClipProperty p) const {
    switch (p) {
        case ClipProperty::Position:
            return !position.empty();
        case ClipProperty::Rotation:
            return !rotation.empty();
        case ClipProperty::Scale:
            return !scale.empty();
    }
    return false;
}

Vec3 ClipTrack::SampleVec(ClipProperty p, float time) const {
    const auto& keys = p == ClipProperty::Scale ? scale : position;
    if (keys.empty()) return p == ClipProperty::Scale ? Vectors::one : Vectors::zero;
    return SampleKeys(keys, time, p == ClipProperty::Scale ? m_scaleHint : m_positionHint);
}

Quat ClipTrack::SampleRotation(float time) const {
    if (rotation.empty()) return QuatIdentity();
    if (!(time > rotation.front().time)) return rotation.front().value;  // NaN too, as above
    if (time >= rotation.back().time) return rotation.back().value;
    size_t i = Segment(rotation, time, m_rotationHint);
    return Nlerp(rotation[i].value, rotation[i + 1].value, Fraction(rotation[i], rotation[i + 1], time));
}

float AnimationClip::LocalTime(float elapsed) const {
    // A state time that overflowed (a huge speed) is inf or NaN; fmod makes either NaN.
    if (length <= 0 || std::isnan(elapsed)) return 0;
    if (loop) {
        if (std::isinf(elapsed)) return 0;
        float t = std::fmod(elapsed, length);
        return t < 0 ? t + length : t;
    }
    return std::clamp(elapsed, 0.0f, length);
}

void AnimationClip::Sample(Transform& root, float time) const {
    for (const ClipTrack& track : tracks) {
        Transform* target = track.path.empty() ? &root : root.FindPath(track.path);
        if (target) SampleTrack(track, *target, time);
    }
}

void AnimationClip::FindTargets(const Transform& root, std::vector<Transform*>& targets) const {
    targets.clear();
    for (const ClipTrack& track : tracks)
        targets.push_back(track.path.empty() ? const_cast<Transform*>(&root) : root.FindPath(track.path));
}

void AnimationClip::Sample(const std::vector<Transform*>& targets, float time) const {
    const size_t n = std::min(targets.size(), tracks.size());
    for (size_t i = 0; i < n; ++i)
        if (targets[i]) SampleTrack(tracks[i], *targets[i], time);
}

float AnimationClip::LastKeyTime() const {
    float last = 0;
    for (const ClipTrack& t : tracks) {
        if (!t.position.empty()) last = std::max(last, t.position.back().time);
        if (!t.rotation.empty()) last = std::max(last, t.rotation.back().time);
        if (!t.scale.empty()) last = std::max(last, t.scale.back().time);
    }
    return last;
}

}  // namespace engine
