/*
 * Checks the built-in meshes and the operations on them: bounds, winding, normals, surface shape,
 * lookup by name, recalculated normals and validity. A table of named primitives drives two
 * parameterised tests, which fetch each mesh through Mesh::Get, while the later tests look at
 * single shapes more closely. Looking up the same name twice gives the same shared mesh, so the
 * tests that change a mesh build one of their own with a factory function such as Mesh::Quad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

struct PrimitiveCase {
    std::string name;
    Vec3 min, max;
    bool closed;  // every normal points away from the centre
};

// GoogleTest finds this by argument type and prints the row's name on a failure.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasDocumentedBoundsAndValidArrays) {
    const auto mesh = Mesh::Get(GetParam().name);
    // Stops the test here, as everything below dereferences the pointer.
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsValid());
    EXPECT_GT(mesh->TriangleCount(), 0u);
    EXPECT_EQ(mesh->uvs.size(), mesh->positions.size());
    const Bounds b = mesh->GetBounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.min[i], GetParam().min[i], 1e-4f) << "axis " << i;
        EXPECT_NEAR(b.max[i], GetParam().max[i], 1e-4f) << "axis " << i;
    }
}

TEST_P(PrimitiveTest, NormalsAreUnitAndFacesWindTowardsTheirNormals) {
    const auto mesh = Mesh::Get(GetParam().name);
    ASSERT_NE(mesh, nullptr);
    const Vec3 center = mesh->GetBounds().Center();
    for (size_t i = 0; i < mesh->normals.size(); ++i) {
        ASSERT_NEAR(glm::length(mesh->normals[i]), 1.0f, 1e-4f) << "vertex " << i;
        // Flat shapes cannot pass this, as their normals are at right angles to any offset from
        // the centre and the product is 0. Nor can the ring-shaped ones, whose normals on the
        // inner side of the tube point at the centre.
        if (GetParam().closed) {
            ASSERT_GT(Dot(mesh->normals[i], mesh->positions[i] - center), 0.0f) << "vertex " << i;
        }
    }
    // The renderer culls by winding: a front face's cross product must agree with its normals.
    int degenerate = 0;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        const uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], c = mesh->indices[t + 2];
        const Vec3 cross =
            Cross(mesh->positions[b] - mesh->positions[a], mesh->positions[c] - mesh->positions[a]);
        // The cross product's length is twice the triangle's area. A sliver with next to none has
        // no usable direction, so it is counted rather than compared, and the count must be 0 at
        // the end.
        if (glm::length(cross) < 1e-7f) {
            ++degenerate;
            continue;
        }
        // The corners of a curved surface have different normals, so the face is held against
        // their sum. Only the sign matters, so the sum needs no normalizing.
        const Vec3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
        ASSERT_GT(Dot(cross, n), 0.0f) << "triangle " << t / 3;
    }
    EXPECT_EQ(degenerate, 0);
}

// The curved rows' bounds come from their end angles. The ringSegment spans radii 0.5 to 1 from 0
// to 45 degrees, so its least x is the inner radius at 45 degrees, about 0.354, and its greatest y
// the outer one there, about 0.707. The arc hangs from 200 to 340 degrees: it is lowest at 270, at
// -0.5, and its top is the inner radius 0.4 at either end, about -0.137.
INSTANTIATE_TEST_SUITE_P(
    BuiltIns, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      PrimitiveCase{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      PrimitiveCase{"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      PrimitiveCase{"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      PrimitiveCase{"plane", {-5, 0, -5}, {5, 0, 5}, false},
                      PrimitiveCase{"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
                      PrimitiveCase{"ringSegment",
                                    {std::cos(45 * DEG2RAD) * 0.5f, 0, 0},
                                    {1, std::sin(45 * DEG2RAD), 0},
                                    false},
                      PrimitiveCase{"torus", {-0.5f, -0.1f, -0.5f}, {0.5f, 0.1f, 0.5f}, false},
                      PrimitiveCase{"thinRing", {-0.5f, -0.03f, -0.5f}, {0.5f, 0.03f, 0.5f}, false},
                      PrimitiveCase{"cone", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      PrimitiveCase{"roundedBox", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      PrimitiveCase{"chevron", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
                      PrimitiveCase{"arc",
                                    {std::cos(200 * DEG2RAD) * 0.5f, -0.5f, 0},
                                    {std::cos(340 * DEG2RAD) * 0.5f, std::sin(200 * DEG2RAD) * 0.4f, 0},
                                    false}),
    [](const auto& info) { return info.param.name; });

TEST(MeshTest, FlatPrimitivesFaceTheDocumentedWay) {
    for (const Vec3& n : Mesh::Get("plane")->normals) EXPECT_EQ(n, Vectors::up);
    for (const Vec3& n : Mesh::Get("quad")->normals) EXPECT_EQ(n, Vectors::back);
    for (const Vec3& n : Mesh::Get("ringSegment")->normals) EXPECT_EQ(n, Vectors::back);
}

TEST(MeshTest, CubeHasFlatFaces) {
    const Mesh cube = Mesh::Cube();
    // Six faces with four corners of their own make 24 vertices; sharing corners would leave 8 and
    // round off the shading.
    EXPECT_EQ(cube.VertexCount(), 24u);
    EXPECT_EQ(cube.TriangleCount(), 12u);
    // Each vertex normal is the axis of the face the vertex lies on.
    for (size_t i = 0; i < cube.positions.size(); ++i) {
        // A face lies 0.5 from the centre along its normal, so the product is 0.5. A normal
        // averaged over a corner would give about 0.87.
        EXPECT_NEAR(Dot(cube.positions[i], cube.normals[i]), 0.5f, 1e-6f);
    }
}

TEST(MeshTest, RingSegmentStaysBetweenItsRadiiAndAngles) {
    struct Case {
        float inner, outer, start, end;
    };
    // The second case runs backwards from 200 to 120 degrees, the third has no hole and starts
    // below zero.
    for (const Case& c : {Case{1, 2, 0, 90}, Case{0.5f, 3, 200, 120}, Case{0, 1, -30, 30}}) {
        const Mesh ring = Mesh::RingSegment(c.inner, c.outer, c.start, c.end, 12);
        ASSERT_TRUE(ring.IsValid());
        // Twelve segments of two triangles each, even where an inner radius of 0 brings the inner
        // points together.
        EXPECT_EQ(ring.TriangleCount(), 24u);
        const float lo = std::min(c.start, c.end), hi = std::max(c.start, c.end);
        for (const Vec3& p : ring.positions) {
            const float r = glm::length(Vec2(p.x, p.y));
            EXPECT_GE(r, c.inner - 1e-4f);
            EXPECT_LE(r, c.outer + 1e-4f);
            EXPECT_EQ(p.z, 0.0f);
            // A point at the centre has no angle to check.
            if (r > 1e-4f) {
                // atan2 answers between -180 and 180, so the angle is moved by whole turns towards
                // the range. A vertex at 200 degrees reads -160 and becomes 200; one at 100,
                // outside 120 to 200, goes to 460 and back to 100, and fails.
                float a = std::atan2(p.y, p.x) * RAD2DEG;
                while (a < lo - 1e-3f) a += 360;
                while (a > hi + 1e-3f) a -= 360;
                EXPECT_GE(a, lo - 1e-3f);
                EXPECT_LE(a, hi + 1e-3f);
            }
        }
    }
}

TEST(MeshTest, CurvedPrimitivesLieOnTheirSurfaces) {
    // Every vertex of a rounded box is `radius` out from the inner box, its normal that way out.
    for (float radius : {0.15f, 0.3f, 0.5f}) {
        const Mesh box = Mesh::RoundedBox(radius, 3);
        ASSERT_TRUE(box.IsValid()) << radius;
        // Half the size of the inner box; at radius 0.5 it shrinks to a point and the rounded box
        // is a sphere.
        const Vec3 inner(0.5f - radius);
        for (size_t i = 0; i < box.positions.size(); ++i) {
            // Clamping gives the point of the inner box nearest to the vertex, on a face, edge or
            // corner alike.
            const Vec3 core = glm::clamp(box.positions[i], -inner, inner);
            ASSERT_NEAR(glm::length(box.positions[i] - core), radius, 1e-4f) << radius << " vertex " << i;
            // For a unit normal this allows a lean of about 8 degrees from the way out.
            ASSERT_GT(Dot(box.normals[i], box.positions[i] - core), 0.99f * radius) << radius << " vertex " << i;
        }
    }
    // A torus's vertices are the tube radius from the ring through the tube's middle.
    const Mesh torus = Mesh::Torus(1.0f, 0.25f, 12, 6);
    ASSERT_TRUE(torus.IsValid());
    for (const Vec3& p : torus.positions) {
        // Dropping y and normalizing gives the nearest point on the ring of radius 1. The tube is
        // thinner than the ring, so no vertex lies on the y axis, where this would divide by zero.
        const Vec3 onRing = Normalize(Vec3(p.x, 0, p.z)) * 1.0f;
        ASSERT_NEAR(glm::length(p - onRing), 0.25f, 1e-4f);
    }
    // The chevron points +z: its tip is the only vertex at the front, on the centre line.
    const auto chevron = Mesh::Get("chevron");
    int front = 0;
    for (const Vec3& p : chevron->positions)
        if (p.z > 0.49f) {
            ++front;
            EXPECT_EQ(p.x, 0.0f);
        }
    EXPECT_EQ(front, 1);
}

TEST(MeshTest, GetSharesBuiltInsAndRejectsUnknownNames) {
    // These compare pointers, not contents: both lookups must return the very same mesh.
    EXPECT_EQ(Mesh::Get("sphere"), Mesh::Get("sphere"));
    EXPECT_NE(Mesh::Get("sphere"), Mesh::Get("capsule"));
    EXPECT_EQ(Mesh::Get("Sphere"), nullptr);
    EXPECT_EQ(Mesh::Get(""), nullptr);
}

TEST(MeshTest, RecalculateNormalsFollowsWindingAndMarksTheMeshModified) {
    Mesh m = Mesh::Quad();
    // With the old normals gone, the array must be rebuilt to full size from positions and indices
    // alone.
    m.normals.clear();
    const uint64_t before = m.Revision();
    m.RecalculateNormals();
    EXPECT_GT(m.Revision(), before);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    for (const Vec3& n : m.normals) {
        EXPECT_NEAR(n.x, 0, 1e-6f);
        EXPECT_NEAR(n.y, 0, 1e-6f);
        EXPECT_NEAR(n.z, -1, 1e-6f);
    }
    // Shared vertices of a closed shape average to the outward direction.
    Mesh sphere = Mesh::Sphere(16, 8);
    const auto original = sphere.normals;
    sphere.RecalculateNormals();
    // A vertex that no triangle uses has no faces to take a normal from, so only the indexed ones
    // are compared.
    std::vector<bool> used(original.size(), false);
    for (uint32_t i : sphere.indices) used[i] = true;
    for (size_t i = 0; i < original.size(); ++i) {
        if (used[i]) {
            // The limit allows about 26 degrees, since averaged faces of so coarse a sphere only
            // come near the true normals.
            EXPECT_GT(Dot(original[i], sphere.normals[i]), 0.9f) << i;
        }
    }
}

TEST(MeshTest, IsValidCatchesMismatchedArrays) {
    Mesh m = Mesh::Quad();
    EXPECT_TRUE(m.IsValid());
    // Three indices are added so that the count still divides by three and only the out-of-range
    // 99 can make the mesh invalid.
    m.indices.push_back(99);
    m.indices.push_back(0);
    m.indices.push_back(1);
    EXPECT_FALSE(m.IsValid());
    // Each defect starts from a fresh quad, so the one before it cannot cause the failure.
    m = Mesh::Quad();
    m.normals.pop_back();
    EXPECT_FALSE(m.IsValid());
    m = Mesh::Quad();
    // One index fewer leaves the last triangle incomplete.
    m.indices.pop_back();
    EXPECT_FALSE(m.IsValid());
}

}  // namespace
