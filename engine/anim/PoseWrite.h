// Pose writes of the animation players that leave out a value already there, bit for bit (so
// -0 replaces 0): a bone that holds still is not reported as moved to the transforms' feed of
// changes, and what the transform holds afterwards is what a plain write would have left.
#pragma once

#include <cstring>

#include "engine/core/Transform.h"

namespace engine::anim {

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline void WriteLocalPosition(Transform& t, const Vec3& p) {
    if (!SameBits(t.localPosition(), p)) t.SetLocalPosition(p);
}
inline void WriteLocalRotation(Transform& t, const Quat& q) {
    if (!SameBits(t.localRotation(), q)) t.SetLocalRotation(q);
}
inline void WriteLocalScale(Transform& t, const Vec3& s) {
    if (!SameBits(t.localScale(), s)) t.SetLocalScale(s);
}

}  // namespace engine::anim
