// A keyframed clip: local position, rotation and scale of named descendants of the object that
// plays it. Tracks name their target by a '/'-separated path of object names from that object
// ("" is the object itself). Keys are interpolated linearly (rotations by normalised
// interpolation); outside the key range a track holds its first or last value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Transform;
template <class R>
class RecordInfo;

enum class ClipProperty { Position, Rotation, Scale };

struct VecKey {
    float time = 0;
    Vec3 value{0, 0, 0};
};

struct QuatKey {
    float time = 0;
    Quat value{1, 0, 0, 0};
};

/// The keys of one target object; each property is animated only when it has keys.
struct ClipTrack {
    std::string path;
    std::vector<VecKey> position;
    std::vector<QuatKey> rotation;
    std::vector<VecKey> scale;

    bool Has(ClipProperty p) const;
    Vec3 SampleVec(ClipProperty p, float time) const;  // Position or Scale
    Quat SampleRotation(float time) const;

    static void Reflect(RecordInfo<ClipTrack>& r);  // content (AnimationAssets.cpp)

private:
    // Where the last sample found its keys, tried first by the next (see Segment in the .cpp).
    mutable uint32_t m_positionHint = 0;
    mutable uint32_t m_rotationHint = 0;
    mutable uint32_t m_scaleHint = 0;
};

class AnimationClip {
public:
    std::string name;
    /// Seconds; a looping clip repeats with this period, a single clip ends here.
    float length = 0;
    bool loop = false;
    std::vector<ClipTrack> tracks;

    /// The clip's own time for `elapsed` seconds of play: wrapped for a loop, clamped otherwise.
    float LocalTime(float elapsed) const;
    /// A single clip has ended once `elapsed` reaches its length; a loop never ends.
    bool IsFinished(float elapsed) const { return !loop && elapsed >= length; }

    /// Poses the descendants of `root` at clip time `time` (already wrapped or clamped).
    /// Tracks whose path names no descendant are skipped. A value a target holds already is not
    /// written again.
    void Sample(Transform& root, float time) const;
    /// The target of every track below `root`, in track order (nullptr where the path names
    /// none), into `targets` (its room is reused).
    void FindTargets(const Transform& root, std::vector<Transform*>& targets) const;
    /// Sample() with the targets FindTargets() found, for a player that keeps them.
    void Sample(const std::vector<Transform*>& targets, float time) const;

    /// The length a clip without an authored length takes: its last key time.
    float LastKeyTime() const;

    static void Reflect(RecordInfo<AnimationClip>& r);  // content (AnimationAssets.cpp)
};

}  // namespace engine
