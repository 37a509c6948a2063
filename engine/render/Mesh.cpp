/*
 * Generates the built-in shapes as vertex and index lists, and works out normals, bounds and
 * validity for a mesh. Round shapes hand a profile to AddLathe, with AddCap closing flat ends; the
 * others use AddFace or lay out their own vertices. The helpers append to the mesh and count their
 * indices from its current size, so several can build one shape. One winding rule holds
 * throughout: for a triangle a, b, c, Cross(b - a, c - a) points out of the front. Get builds the
 * named shapes once and shares them.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {
namespace {

// One ring of a surface of revolution: radius and height, the outward normal in the (r, y)
// plane, and the v texture coordinate.
struct ProfilePoint {
    // At a pole r must be exactly 0, since AddLathe compares it with 0.0f; a merely tiny radius
    // would leave sliver triangles. (nr, ny) need not be unit length, as AddLathe normalises the
    // result.
    float r, y, nr, ny, v;
};

uint32_t Index(const Mesh& m) {
    return static_cast<uint32_t>(m.positions.size());
}

// Sweeps the profile (listed from top to bottom) around the y axis. Rows of zero radius are
// poles: the triangles that would collapse there are left out.
void AddLathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Taken before the first push, so the indices stay right when the mesh already holds other
    // parts.
    const uint32_t base = Index(m);
    // One column more than there are segments: the last lies on the first but carries u = 1
    // instead of 0, or the texture would run backwards across the closing strip.
    const int stride = segments + 1;
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float phi = u * 2.0f * PI;
            const float c = std::cos(phi), s = std::sin(phi);
            m.positions.push_back({p.r * c, p.y, p.r * s});
            m.normals.push_back(Normalize(Vec3(p.nr * c, p.ny, p.nr * s)));
            m.uvs.push_back({u, p.v});
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        // At a top pole a and b coincide, so (a, b, c) has no area; at a bottom pole c and d do,
        // which empties (b, d, c). The pole row still has one vertex per column, each with its own
        // normal and u.
        const bool topPole = profile[i].r == 0.0f;
        const bool bottomPole = profile[i + 1].r == 0.0f;
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = base + static_cast<uint32_t>(i * stride + j);  // (i, j)
            const uint32_t b = a + 1;                                         // (i, j+1)
            const uint32_t c = a + static_cast<uint32_t>(stride);             // (i+1, j)
            const uint32_t d = c + 1;                                         // (i+1, j+1)
            // This order faces outwards only for a profile that runs downwards; listed from bottom
            // to top, the surface would face inwards.
            if (!topPole) m.indices.insert(m.indices.end(), {a, b, c});
            if (!bottomPole) m.indices.insert(m.indices.end(), {b, d, c});
        }
    }
}

// A flat disc at height y facing up (+y) or down.
void AddCap(Mesh& m, float y, float radius, bool up, int segments) {
    // The rim gets vertices of its own even where a side already ends there: its normals point
    // along y, and shared ones would blur the sharp edge.
    const uint32_t center = Index(m);
    const Vec3 n = up ? Vectors::up : Vectors::down;
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float phi = static_cast<float>(j) / static_cast<float>(segments) * 2.0f * PI;
        const float c = std::cos(phi), s = std::sin(phi);
        m.positions.push_back({radius * c, y, radius * s});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int j = 0; j < segments; ++j) {
        const uint32_t a = center + 1 + static_cast<uint32_t>(j);
        // The angle runs from +x towards +z, so centre, next, current faces up; facing down swaps
        // the last two.
        if (up) {
            m.indices.insert(m.indices.end(), {center, a + 1, a});
        } else {
            m.indices.insert(m.indices.end(), {center, a, a + 1});
        }
    }
}

// A rectangle facing `n`, with `v` as its up direction: u = Cross(n, v) is then the right-hand
// side as seen from the front, so texture coordinates read the right way round.
void AddFace(Mesh& m, const Vec3& center, const Vec3& n, const Vec3& v, float width, float height) {
    // u and h are half extents, so the corners come out as bottom-left, bottom-right, top-right,
    // top-left. n and v must be unit length and at right angles, or the size and facing are wrong.
    const Vec3 u = Cross(n, v) * (width * 0.5f);
    const Vec3 h = v * (height * 0.5f);
    const uint32_t base = Index(m);
    m.positions.insert(m.positions.end(), {center - u - h, center + u - h, center + u + h, center - u + h});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

}  // namespace

Mesh Mesh::Cube() {
    Mesh m;
    m.name = "cube";
    struct Side {
        Vec3 n, v;
    };
    // v must not be parallel to n, so the top and bottom take a horizontal direction as their up.
    const Side sides[] = {{Vectors::forward, Vectors::up}, {Vectors::back, Vectors::up},
                          {Vectors::right, Vectors::up},   {Vectors::left, Vectors::up},
                          {Vectors::up, Vectors::forward}, {Vectors::down, Vectors::back}};
    // Each side sits half a unit out, which makes a unit cube about the origin. It has 24
    // vertices, not 8, because each side needs its own flat normals.
    for (const Side& s : sides) AddFace(m, s.n * 0.5f, s.n, s.v, 1, 1);
    return m;
}

Mesh Mesh::Sphere(int longitudeSegments, int latitudeSegments) {
    // Fewer than 3 columns enclose no volume, and fewer than 2 bands leave no ring between the
    // poles.
    const int lon = std::max(3, longitudeSegments), lat = std::max(2, latitudeSegments);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= lat; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(lat);
        const float theta = t * PI;
        // sin(PI) in float is about -8.7e-8, so the pole rows are given a true zero for AddLathe's
        // pole test.
        const float s = (i == 0 || i == lat) ? 0.0f : std::sin(theta);
        profile.push_back({0.5f * s, 0.5f * std::cos(theta), s, std::cos(theta), 1.0f - t});
    }
    Mesh m;
    m.name = "sphere";
    AddLathe(m, profile, lon);
    return m;
}

Mesh Mesh::Cylinder(int segments) {
    const int seg = std::max(3, segments);
    Mesh m;
    m.name = "cylinder";
    // Two rows with level normals make a side 2 units high. With 8 segments it has 18 vertices and
    // each cap 10, so 38 in all for 32 triangles.
    AddLathe(m, {{0.5f, 1.0f, 1, 0, 1}, {0.5f, -1.0f, 1, 0, 0}}, seg);
    AddCap(m, 1.0f, 0.5f, true, seg);
    AddCap(m, -1.0f, 0.5f, false, seg);
    return m;
}

Mesh Mesh::Capsule(int segments, int hemisphereRings) {
    const int seg = std::max(3, segments), rings = std::max(1, hemisphereRings);
    std::vector<ProfilePoint> profile;
    // Top hemisphere centred at y = 0.5, then the bottom one at y = -0.5; the straight part is
    // the band between the two equator rows.
    for (int half = 0; half < 2; ++half) {
        const float centerY = half == 0 ? 0.5f : -0.5f;
        for (int i = 0; i <= rings; ++i) {
            // theta runs from 0 to PI over both halves and meets PI / 2 twice, ending the top half
            // and starting the bottom one: same normal, but y = 0.5 and -0.5. With one ring the
            // rows lie at y = 1, 0.5, -0.5 and -1.
            const float theta =
                (static_cast<float>(i + half * rings) / static_cast<float>(rings)) * PI * 0.5f;
            const bool pole = (half == 0 && i == 0) || (half == 1 && i == rings);
            const float s = pole ? 0.0f : std::sin(theta);
            const float c = std::cos(theta);
            const float y = centerY + 0.5f * c;
            // v follows the height, not the angle: 1 at the top, 0.75 and 0.25 at the equators, 0
            // at the bottom.
            profile.push_back({0.5f * s, y, s, c, (y + 1.0f) * 0.5f});
        }
    }
    Mesh m;
    m.name = "capsule";
    AddLathe(m, profile, seg);
    return m;
}

Mesh Mesh::Plane(int cells) {
    const int n = std::max(1, cells);
    Mesh m;
    m.name = "plane";
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(n);
            const float v = static_cast<float>(j) / static_cast<float>(n);
            // The size is 10 x 10 units about the origin whatever the cell count; 10 cells are 1
            // unit wide each and share 11 x 11 vertices.
            m.positions.push_back({-5.0f + 10.0f * u, 0, -5.0f + 10.0f * v});
            m.normals.push_back(Vectors::up);
            m.uvs.push_back({u, v});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(n + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
            // The corners go round the cell: (i, j), (i+1, j), (i+1, j+1), (i, j+1). Taking p2
            // before p1 is what makes the triangles face up.
            const uint32_t p0 = j * stride + i, p1 = p0 + 1, p2 = p1 + stride, p3 = p0 + stride;
            m.indices.insert(m.indices.end(), {p0, p2, p1, p0, p3, p2});
        }
    }
    return m;
}

Mesh Mesh::Quad() {
    Mesh m;
    m.name = "quad";
    // Faces -z, so a camera looking along +z sees its front.
    AddFace(m, Vectors::zero, Vectors::back, Vectors::up, 1, 1);
    return m;
}

Mesh Mesh::RingSegment(float innerRadius, float outerRadius, float startDeg, float endDeg, int segments) {
    const int seg = std::max(1, segments);
    // The winding below needs rising angles; a falling sweep would turn the triangles against
    // their normals. After a swap, u = 0 lies at the smaller angle.
    if (endDeg < startDeg) std::swap(startDeg, endDeg);
    Mesh m;
    m.name = "ringSegment";
    for (int k = 0; k <= seg; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(seg);
        const float a = (startDeg + (endDeg - startDeg) * t) * DEG2RAD;
        const float c = std::cos(a), s = std::sin(a);
        // Vertices go in as pairs, inner at even and outer at odd indices, which the 2 * k below
        // relies on.
        m.positions.push_back({innerRadius * c, innerRadius * s, 0});
        m.positions.push_back({outerRadius * c, outerRadius * s, 0});
        m.normals.insert(m.normals.end(), {Vectors::back, Vectors::back});
        m.uvs.insert(m.uvs.end(), {{t, 0}, {t, 1}});
    }
    for (uint32_t k = 0; k < static_cast<uint32_t>(seg); ++k) {
        const uint32_t in0 = 2 * k, out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
        m.indices.insert(m.indices.end(), {in0, out1, out0, in0, in1, out1});
    }
    return m;
}

Mesh Mesh::Torus(float ringRadius, float tubeRadius, int segments, int sides) {
    const int seg = std::max(3, segments), n = std::max(3, sides);
    // The tube's cross-section walked from its top over the outside, the bottom and the inside,
    // so that the lathe's winding faces out of the tube all the way round.
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        // With 4 sides the rows are top, outside, bottom, inside and top again. The repeated top
        // row has v = 0 where the first has 1, closing the texture as AddLathe's extra column
        // does.
        const float v = PI * 0.5f - t * 2.0f * PI;
        const float c = std::cos(v), s = std::sin(v);
        profile.push_back({ringRadius + tubeRadius * c, tubeRadius * s, c, s, 1.0f - t});
    }
    Mesh m;
    m.name = "torus";
    AddLathe(m, profile, seg);
    return m;
}

Mesh Mesh::Cone(int segments) {
    const int seg = std::max(3, segments);
    // The side's outward normal: perpendicular to the slope from the apex (0, 1) to (0.5, -1).
    const Vec2 side = glm::normalize(Vec2(2.0f, 0.5f));
    Mesh m;
    m.name = "cone";
    // The apex row has radius 0, so one triangle per segment remains. Its vertices share a point
    // but lean with their own column, which keeps the side's shading smooth up to the tip.
    AddLathe(m, {{0.0f, 1.0f, side.x, side.y, 1}, {0.5f, -1.0f, side.x, side.y, 0}}, seg);
    AddCap(m, -1.0f, 0.5f, false, seg);
    return m;
}

Mesh Mesh::RoundedBox(float radius, int steps) {
    // The lower bound keeps the surface off the inner box: at radius 0 `out` below would have no
    // direction. At 0.5 the inner box shrinks to a point and the shape is a sphere.
    const float r = std::clamp(radius, 0.01f, 0.5f);
    const int st = std::max(1, steps);
    // Grid lines of each face: `st` rows across each rounded band and one flat cell between
    // (none when the rounding meets in the middle).
    std::vector<float> coords;
    for (int k = 0; k <= st; ++k) coords.push_back(-0.5f + r * static_cast<float>(k) / static_cast<float>(st));
    for (int k = 0; k <= st; ++k) {
        const float c = 0.5f - r + r * static_cast<float>(k) / static_cast<float>(st);
        // Radius 0.1 with 2 steps gives -0.5, -0.45, -0.4, 0.4, 0.45, 0.5. At radius 0.5 both
        // bands meet at 0, and this test drops the second 0, which would make a strip without
        // width.
        if (c > coords.back() + 1e-6f) coords.push_back(c);
    }
    const float inner = 0.5f - r;
    struct Side {
        Vec3 n, v;
    };
    const Side sides[] = {{Vectors::forward, Vectors::up}, {Vectors::back, Vectors::up},
                          {Vectors::right, Vectors::up},   {Vectors::left, Vectors::up},
                          {Vectors::up, Vectors::forward}, {Vectors::down, Vectors::back}};
    Mesh m;
    m.name = "roundedBox";
    const uint32_t count = static_cast<uint32_t>(coords.size());
    for (const Side& sd : sides) {
        const Vec3 u = Cross(sd.n, sd.v);
        // Sides share no vertices, yet along a common edge both work out the same position and
        // normal, so no seam shows in the shading.
        const uint32_t base = Index(m);
        for (uint32_t j = 0; j < count; ++j) {
            for (uint32_t i = 0; i < count; ++i) {
                const Vec3 onCube = sd.n * 0.5f + u * coords[i] + sd.v * coords[j];
                // Pulled onto the rounded surface: the nearest point of the inner box plus the
                // radius along the way out of it.
                const Vec3 core = glm::clamp(onCube, Vec3(-inner), Vec3(inner));
                // With r = 0.1 the corner (0.5, 0.5, 0.5) has its core at 0.4 on each axis and
                // ends at about 0.458. On the flat part only the n axis differs, so the point
                // stays where it was.
                const Vec3 out = Normalize(onCube - core);
                m.positions.push_back(core + out * r);
                m.normals.push_back(out);
                m.uvs.push_back({coords[i] + 0.5f, coords[j] + 0.5f});
            }
        }
        for (uint32_t j = 0; j + 1 < count; ++j) {
            for (uint32_t i = 0; i + 1 < count; ++i) {
                const uint32_t p00 = base + j * count + i, p10 = p00 + 1, p01 = p00 + count, p11 = p01 + 1;
                m.indices.insert(m.indices.end(), {p00, p11, p10, p00, p01, p11});
            }
        }
    }
    return m;
}

Mesh Mesh::Chevron() {
    Mesh m;
    m.name = "chevron";
    // A V band pointing +z: outer tip, right wing, right tail, inner notch, left tail, left wing.
    const Vec2 outline[] = {{0, 0.5f}, {0.5f, 0}, {0.5f, -0.5f}, {0, 0}, {-0.5f, -0.5f}, {-0.5f, 0}};
    for (const Vec2& p : outline) {
        m.positions.push_back({p.x, 0, p.y});
        m.normals.push_back(Vectors::up);
        m.uvs.push_back({p.x + 0.5f, p.y + 0.5f});
    }
    // The four triangles all meet at the inner notch, vertex 3, and face up.
    m.indices = {0, 1, 3, 1, 2, 3, 0, 3, 5, 5, 3, 4};
    return m;
}

std::shared_ptr<const Mesh> Mesh::Get(std::string_view name) {
    // The first call builds the whole table, whichever name it asks for, and the language makes
    // that thread-safe. std::less<> lets find take the string_view without building a string.
    static const std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> builtIns = [] {
        std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> m;
        m["cube"] = std::make_shared<const Mesh>(Cube());
        m["sphere"] = std::make_shared<const Mesh>(Sphere());
        m["cylinder"] = std::make_shared<const Mesh>(Cylinder());
        m["capsule"] = std::make_shared<const Mesh>(Capsule());
        m["plane"] = std::make_shared<const Mesh>(Plane());
        m["quad"] = std::make_shared<const Mesh>(Quad());
        m["ringSegment"] = std::make_shared<const Mesh>(RingSegment(0.5f, 1.0f, 0.0f, 45.0f, 8));
        m["torus"] = std::make_shared<const Mesh>(Torus());
        // The tube reaches out to 0.47 + 0.03 = 0.5, and 4 sides give it a diamond cross-section.
        // Torus names its result "torus", hence the new name to match the key.
        Mesh thinRing = Torus(0.47f, 0.03f, 32, 4);
        thinRing.name = "thinRing";
        m["thinRing"] = std::make_shared<const Mesh>(std::move(thinRing));
        m["cone"] = std::make_shared<const Mesh>(Cone());
        m["roundedBox"] = std::make_shared<const Mesh>(RoundedBox());
        m["chevron"] = std::make_shared<const Mesh>(Chevron());
        // Ten steps of 14 degrees, centred on 270 and so lying below the middle.
        Mesh arc = RingSegment(0.4f, 0.5f, 200.0f, 340.0f, 10);
        arc.name = "arc";
        m["arc"] = std::make_shared<const Mesh>(std::move(arc));
        return m;
    }();
    auto it = builtIns.find(name);
    // An unknown name gives nullptr, so callers must check.
    return it == builtIns.end() ? nullptr : it->second;
}

Bounds Mesh::GetBounds() const {
    if (positions.empty()) return {};
    // Starts from a real point, not from zero, or a mesh away from the origin would have the
    // origin in its box.
    Bounds b{positions[0], positions[0]};
    for (const Vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    // Indices left over after the last full triple are ignored.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Front faces wind so that the cross product is the outward normal (area-weighted).
        const Vec3 n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // Triangles that use the same index are averaged into a smooth normal, larger ones
        // counting for more. Vertices repeated at a sharp edge are summed apart, so the edge stays
        // sharp.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = Normalize(n);
    MarkModified();
}

bool Mesh::IsValid() const {
    // Normals are required, one per position, while texture coordinates may be left out
    // altogether. An empty mesh passes.
    if (normals.size() != positions.size()) return false;
    if (!uvs.empty() && uvs.size() != positions.size()) return false;
    if (indices.size() % 3 != 0) return false;
    return std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < positions.size(); });
}

}  // namespace engine
