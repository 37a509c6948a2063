// CPU-side triangle meshes: generated primitives and meshes built in code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

/// Axis-aligned box in mesh-local units.
struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

/// A triangle list. Triangles wind clockwise as seen from their front side on screen (the
/// left-handed convention of the engine): numerically, Cross(b - a, c - a) of a triangle
/// (a, b, c) points out of the side that is drawn. Back faces are culled.
///
/// Built-in primitives (all centred on the origin unless stated):
///   cube        1 x 1 x 1, 24 vertices (flat faces).
///   sphere      radius 0.5.
///   cylinder    y axis, height 2 (y -1..1), radius 0.5, with caps.
///   capsule     y axis, height 2 (tips at y = +-1), radius 0.5.
///   plane       10 x 10 in the xz plane, facing +y, 10 x 10 cells.
///   quad        1 x 1 in the xy plane, facing -z (seen from a camera looking along +z).
///   ringSegment in the xy plane facing -z like the quad; angles in degrees from +x towards +y.
///   torus       ring around the y axis: tube centre at radius 0.4, tube radius 0.1 (outer 0.5).
///   thinRing    the same with a thin tube: centre at 0.47, tube radius 0.03 (outer 0.5).
///   cone        y axis, apex at y = 1, base radius 0.5 at y = -1, with a base cap.
///   roundedBox  1 x 1 x 1 with edges and corners rounded (radius 0.15).
///   chevron     flat arrow head in the xz plane facing +y, pointing +z, within 1 x 1.
///   arc         a smile: ring piece 0.4..0.5 over 200..340 degrees, facing -z like the quad.
///
/// After editing the arrays of a mesh that has been drawn, call MarkModified() so the renderer
/// uploads it again.
class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per position (may be empty: RecalculateNormals fills it)
    std::vector<Vec2> uvs;          // one per position, or empty
    std::vector<uint32_t> indices;  // three per triangle

    static Mesh Cube();
    static Mesh Sphere(int longitudeSegments = 24, int latitudeSegments = 16);
    static Mesh Cylinder(int segments = 24);
    static Mesh Capsule(int segments = 24, int hemisphereRings = 8);
    static Mesh Plane(int cells = 10);
    static Mesh Quad();
    /// Flat ring piece between two radii, from startDeg to endDeg (either order), `segments` steps.
    static Mesh RingSegment(float innerRadius, float outerRadius, float startDeg, float endDeg,
                            int segments = 16);
    /// Ring around the y axis; `ringRadius` to the middle of the tube.
    static Mesh Torus(float ringRadius = 0.4f, float tubeRadius = 0.1f, int segments = 24, int sides = 8);
    static Mesh Cone(int segments = 16);
    /// Unit cube whose edges are rounded by `radius` (clamped to 0.01..0.5), `steps` rows per
    /// rounded edge.
    static Mesh RoundedBox(float radius = 0.15f, int steps = 2);
    static Mesh Chevron();

    /// Shared built-in mesh by name (cube, sphere, cylinder, capsule, plane, quad, ringSegment —
    /// a 0.5..1 ring over 0..45 degrees —, torus, thinRing, cone, roundedBox, chevron, arc);
    /// nullptr for an unknown name.
    /// The returned meshes are shared by every caller and must not be edited.
    static std::shared_ptr<const Mesh> Get(std::string_view name);

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    Bounds GetBounds() const;
    /// Smooth normals from the triangles (area-weighted, shared vertices averaged).
    void RecalculateNormals();
    /// True when the arrays agree in length and every index is in range.
    bool IsValid() const;

    void MarkModified() { ++m_revision; }
    uint64_t Revision() const { return m_revision; }

private:
    uint64_t m_revision = 0;
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace engine
