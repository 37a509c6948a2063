// The bounding-sphere test behind per-pass culling, and the coarser built-in meshes chosen for
// small objects: culling must never drop something that reaches into the volume, and a coarser
// mesh must keep the outline within half a pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/Frustum.h"
#include "engine/render/gl/MeshLod.h"

namespace {

using namespace engine;
using engine::gl::Frustum;

struct SphereCase {
    const char* name;
    Vec3 center;
    float radius;
    bool touches;
};

// Camera at the origin looking along +z, 60 degrees vertical, square, near 0.3, far 100.
const SphereCase SPHERES[] = {
    {"ahead", {0, 0, 10}, 0.5f, true},
    {"behind", {0, 0, -10}, 0.5f, false},
    {"behindButReachingPastTheNearPlane", {0, 0, -1}, 1.5f, true},
    {"farLeftOutside", {-20, 0, 10}, 1.0f, false},
    {"centreOutsideButEdgeInside", {-6.6f, 0, 10}, 1.5f, true},  // left plane at x = -5.77
    {"aboveOutside", {0, 12, 10}, 1.0f, false},
    {"beyondFar", {0, 0, 105}, 1.0f, false},
    {"straddlingFar", {0, 0, 100.5f}, 1.0f, true},
};

TEST(FrustumTest, SpheresOutsideAPlaneAreRejectedAndTheRestKept) {
    const Frustum frustum(Renderer::Projection(60, 1, 0.3f, 100));
    for (const SphereCase& c : SPHERES) {
        EXPECT_EQ(frustum.Intersects(c.center, c.radius), c.touches) << c.name;
    }
}

TEST(FrustumTest, OrthographicBoxAndMovedViewUseWorldCoordinates) {
    // A light's box: 10 units across around (100, 0, 0), looking along +z from z = -50.
    const Mat4 view = glm::lookAtLH(Vec3(100, 0, -50), Vec3(100, 0, 0), Vec3(0, 1, 0));
    const Frustum box(glm::orthoLH_NO(-5.0f, 5.0f, -5.0f, 5.0f, 0.0f, 100.0f) * view);
    EXPECT_TRUE(box.Intersects({100, 0, 0}, 0.1f));
    EXPECT_TRUE(box.Intersects({106, 0, 0}, 1.5f));
    EXPECT_FALSE(box.Intersects({107, 0, 0}, 1.5f));
    EXPECT_FALSE(box.Intersects({0, 0, 0}, 1.0f));
}

TEST(BoundingSphereTest, FollowsTranslationAndTheLargestScale) {
    const Mat4 model = glm::translate(Mat4(1), Vec3(1, 2, 3)) * glm::scale(Mat4(1), Vec3(1, 4, 2));
    const gl::BoundingSphere s = gl::TransformSphere({{0, 0.5f, 0}, 1.0f}, model);
    EXPECT_NEAR(s.center.y, 4.0f, 1e-5f);
    EXPECT_NEAR(s.center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.radius, 4.0f, 1e-5f);
}

// Largest gap, in mesh units, between the round section and the chords of a lathed mesh:
// every edge between two vertices at the same height and distance from the y axis.
float OutlineError(const Mesh& mesh) {
    float worst = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const Vec3 a = mesh.positions[mesh.indices[t + e]];
            const Vec3 b = mesh.positions[mesh.indices[t + (e + 1) % 3]];
            const float ra = std::hypot(a.x, a.z), rb = std::hypot(b.x, b.z);
            if (std::abs(a.y - b.y) > 1e-5f || std::abs(ra - rb) > 1e-5f || ra < 1e-5f) continue;
            const Vec3 mid = (a + b) * 0.5f;
            worst = std::max(worst, ra - std::hypot(mid.x, mid.z));
        }
    }
    return worst;
}

TEST(MeshLodTest, CoarserBuiltInsKeepTheOutlineWithinHalfAPixel) {
    for (const char* name : {"sphere", "capsule", "cylinder"}) {
        const MeshPtr full = Mesh::Get(name);
        float boundingRadius = 0;
        for (const Vec3& p : full->positions)
            boundingRadius = std::max(boundingRadius, Distance(p, full->GetBounds().Center()));
        int coarser = 0;
        for (float pixels = 0.5f; pixels < 200; pixels *= 1.1f) {
            const MeshPtr& chosen = gl::MeshForScreenSize(full, pixels);
            if (chosen == full) continue;
            ++coarser;
            EXPECT_LT(chosen->TriangleCount(), full->TriangleCount()) << name;
            // Same shape: the coarse copy fits the same bounds.
            EXPECT_NEAR(chosen->GetBounds().Size().y, full->GetBounds().Size().y, 1e-4f) << name;
            const float pixelsPerUnit = pixels / boundingRadius;
            EXPECT_LE(OutlineError(*chosen) * pixelsPerUnit, 0.5f) << name << " at " << pixels << " px";
        }
        EXPECT_GT(coarser, 0) << name << " never gets a coarser copy";
        EXPECT_EQ(gl::MeshForScreenSize(full, 500), full) << name;
    }
}

TEST(MeshLodTest, OtherMeshesAreDrawnAsGiven) {
    const MeshPtr own = std::make_shared<const Mesh>(Mesh::Sphere());
    EXPECT_EQ(gl::MeshForScreenSize(own, 1), own);
    EXPECT_EQ(gl::MeshForScreenSize(Mesh::Get("cube"), 1), Mesh::Get("cube"));
}

}  // namespace
