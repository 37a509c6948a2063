/*
 * Derives world poses from local ones by recursing up the parent chain, and moves objects between
 * parents and scene roots. A plain read raises the shared pass number, so each transform up to the
 * root checks its cached inputs again, while the pass reads of the header settle for one check per
 * pass. World setters convert their value into the parent's space and end in the local setters,
 * which stamp the write and note it for the change feed. Even const reads write the caches and
 * static counters, so everything here belongs on one thread.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SameBits.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Starts above the 0 of a fresh WorldCache, so a new transform is refreshed on its first read even
// before any pass began.
uint64_t Transform::s_pass = 1;
// One counter serves all transforms, so no two results share a version. It is raised before use,
// which leaves 0 free to mean "never worked out" and "no parent".
uint64_t Transform::s_versions = 0;
uint64_t Transform::s_writes = 0;
uint64_t Transform::s_structure = 0;
uint64_t Transform::s_hierarchy = 0;

Transform::~Transform() {
    // The feed holds raw pointers; this blanks the entry so that no later Read hands out a
    // destroyed transform.
    TransformChanges::Forget(*this);
}

void Transform::BeginWorldPass() {
    ++s_pass;
}

// The parent is brought up to date first, through Refreshed(), so the recursion ends at the root
// or at the first ancestor already stamped with this pass. Siblings read in one pass therefore
// share a single refresh of their parent.
const Transform::WorldCache& Transform::Refresh() const {
    WorldCache& w = m_world;
    w.pass = s_pass;
    const Transform* p = parent();
    const WorldCache* pw = p ? &p->Refreshed() : nullptr;
    const uint64_t parentVersion = pw ? pw->version : 0;
    if (w.version != 0 && p == w.parent && parentVersion == w.parentVersion) {
        // Not written since: the local values are those taken.
        if (m_written == w.written) return w;
        // Bitwise: a value that did not change in any bit gives the same results in every bit.
        if (SameBits(m_localPosition, w.localPosition) && SameBits(m_localRotation, w.localRotation) &&
            SameBits(m_localScale, w.localScale)) {
            // Takes over the new stamp, so the next check stops at the stamp compare instead of
            // comparing the values again.
            w.written = m_written;
            return w;
        }
    }
    w.parent = p;
    w.written = m_written;
    w.parentVersion = parentVersion;
    w.localPosition = m_localPosition;
    w.localRotation = m_localRotation;
    w.localScale = m_localScale;
    // The world values of the parent chain, applied as the definitions read: matrix = parent
    // matrix * local matrix, position = parent matrix applied to the local position, rotation =
    // normalize(parent rotation * local rotation), scale = parent scale * local scale.
    if (pw) {
        w.matrix = pw->matrix * localMatrix();
        w.position = Vec3(pw->matrix * Vec4(m_localPosition, 1.0f));
        w.rotation = glm::normalize(pw->rotation * m_localRotation);
        w.scale = pw->scale * m_localScale;
    } else {
        w.matrix = localMatrix();
        w.position = m_localPosition;
        w.rotation = m_localRotation;
        w.scale = m_localScale;
    }
    // Only a real recomputation gets a new version. Children compare it with their stored
    // parentVersion, so a change travels down the chain as each of them is next read.
    w.version = ++s_versions;
    return w;
}

Transform* Transform::parent() const {
    SceneObject* p = sceneObject().m_parent;
    return p ? &p->transform() : nullptr;
}

// Scale acts first, then rotation, then translation: with scale 2, no rotation and position 5 on
// an axis, local 1 becomes 1 * 2 + 5 = 7.
Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    return glm::scale(m, m_localScale);
}

const Transform::WorldCache& Transform::Current() const {
    // A new pass: every transform up the chain checks its inputs again (a few compares each)
    // and works its world values out again only if they changed.
    ++s_pass;
    return Refresh();
}

Mat4 Transform::localToWorldMatrix() const { return Current().matrix; }

Mat4 Transform::worldToLocalMatrix() const {
    Current();
    WorldCache& w = m_world;
    // The version is at least 1 after Current(), so the initial inverseVersion of 0 forces the
    // first inversion.
    if (w.inverseVersion != w.version) {
        w.inverse = glm::inverse(w.matrix);
        w.inverseVersion = w.version;
    }
    return w.inverse;
}

Vec3 Transform::position() const { return Current().position; }

void Transform::SetPosition(const Vec3& world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const { return Current().rotation; }

void Transform::SetRotation(const Quat& world) {
    Transform* p = parent();
    SetLocalRotation(p ? glm::normalize(glm::inverse(p->rotation()) * world) : world);
}

void Transform::SetPositionAndRotation(const Vec3& world, const Quat& worldRotation) {
    Transform* p = parent();
    if (!p) {
        SetLocalPosition(world);
        SetLocalRotation(worldRotation);
        return;
    }
    // Writing this transform changes nothing above it: the parent's values serve both writes.
    const Mat4 toLocal = p->worldToLocalMatrix();
    // Reading the cache directly is valid only because worldToLocalMatrix() has just refreshed it.
    const Quat parentRotation = p->m_world.rotation;
    SetLocalPosition(Vec3(toLocal * Vec4(world, 1.0f)));
    SetLocalRotation(glm::normalize(glm::inverse(parentRotation) * worldRotation));
}

void Transform::GetPositionAndRotation(Vec3& world, Quat& worldRotation) const {
    const WorldCache& w = Current();
    world = w.position;
    worldRotation = w.rotation;
}

Vec3 Transform::lossyScale() const { return Current().scale; }

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

// Uses the rotation alone, so the length is kept whatever the scale; TransformVector does apply
// scale, and its w of 0 drops the translation.
Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

Vec3 Transform::TransformVector(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 0.0f)); }

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    Vec3 d = worldPoint - position();
    // A target at practically the same position gives no direction, so the rotation stays as it
    // is.
    if (glm::length(d) > 1e-6f) SetRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject& o = sceneObject();
    if (newParent == parent()) return;
    // A cycle would make every walk up the parents endless. IsChildOf also counts the transform
    // itself.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) {
        Log::Error("Cannot parent '" + o.name + "' under its own descendant");
        return;
    }
    Scene* targetScene = newParent ? newParent->sceneObject().scene() : o.scene();
    if (!newParent && !targetScene) {
        Log::Error("'" + o.name + "' is not in a scene and cannot become a root");
        return;
    }
    // The world pose has to be taken before the move, since afterwards the same calls would answer
    // for the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = o.activeInHierarchy() && o.scene();

    // Holds ownership between the old list and the new one, so the object is not destroyed while
    // it belongs to neither.
    std::unique_ptr<SceneObject> self;
    if (o.m_parent) {
        self = o.m_parent->DetachChild(&o);
    } else if (o.scene()) {
        auto& roots = o.scene()->m_roots;
        for (auto it = roots.begin(); it != roots.end(); ++it)
            if (it->get() == &o) {
                self = std::move(*it);
                roots.erase(it);
                break;
            }
    }
    if (!self) {
        Log::Error("'" + o.name + "' has no owner to move from");
        return;
    }
    if (newParent) {
        SceneObject& np = newParent->sceneObject();
        o.m_parent = &np;
        np.m_children.push_back(std::move(self));
    } else {
        o.m_parent = nullptr;
        targetScene->m_roots.push_back(std::move(self));
    }
    Lifecycle::SetScene(o, targetScene);
    HierarchyChanged();
    // Needed even when the local values are kept, because then no setter below runs to note the
    // move.
    NoteChanged();  // everything below it has new parents up the chain

    if (worldPositionStays) {
        Transform* p = parent();
        if (p) {
            SetLocalPosition(p->InverseTransformPoint(worldPos));
            SetLocalRotation(glm::normalize(glm::inverse(p->rotation()) * worldRot));
            Vec3 ps = p->lossyScale();
            // Divides out the new parent's scale per axis: world scale 6 under a parent scale of 2
            // gives local 3. An axis with parent scale 0 gets 0 instead of a division by zero.
            SetLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                               ps.z != 0 ? worldScale.z / ps.z : 0));
        } else {
            SetLocalPosition(worldPos);
            SetLocalRotation(worldRot);
            SetLocalScale(worldScale);
        }
    }
    // Lifecycle is called only if the move flipped the active state; moving between two active
    // parents triggers neither call.
    const bool nowActive = o.activeInHierarchy() && o.scene();
    if (wasActive && !nowActive)
        Lifecycle::Deactivate(o);
    else if (!wasActive && nowActive)
        Lifecycle::Activate(o);
}

int Transform::childCount() const { return static_cast<int>(sceneObject().m_children.size()); }

Transform* Transform::GetChild(int index) const {
    auto& ch = sceneObject().m_children;
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return &ch[static_cast<size_t>(index)]->transform();
}

Transform* Transform::FindChild(std::string_view name) const {
    for (auto& ch : sceneObject().m_children)
        if (ch->name == name && !ch->IsDestroying()) return &ch->transform();
    return nullptr;
}

// "Door/Frame" looks up "Door" here, then "Frame" below it. An empty path returns this transform,
// and a trailing slash is ignored, because the loop ends once nothing is left.
Transform* Transform::FindPath(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = cur->FindChild(part);
        if (!cur) return nullptr;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// Position among the parent's children, or among the scene's roots without a parent; 0 also stands
// for an object that has neither.
int Transform::GetSiblingIndex() const {
    SceneObject* p = sceneObject().m_parent;
    Scene* s = sceneObject().scene();
    if (!p && !s) return 0;
    const auto& list = p ? p->m_children : s->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &sceneObject()) return static_cast<int>(i);
    return 0;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}

}  // namespace engine
