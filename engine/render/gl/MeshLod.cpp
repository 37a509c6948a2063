#include "engine/render/gl/MeshLod.h"

#include <cmath>
#include <vector>

namespace engine::gl {
namespace {

// A polygon of n sides strays r * (1 - cos(pi / n)) from its circle, so n sides keep the
// outline within half a pixel up to r = 0.5 / (1 - cos(pi / n)) pixels: about 6.6, 14.7, 26
// and 58 pixels for 8, 12, 16 and 24 sides. Rings along the profile take the same angular
// step as the sides, so they stray no further.
struct Level {
    float maxPixelRadius;  // of the bounding sphere
    std::shared_ptr<const Mesh> mesh;
};
struct Chain {
    const Mesh* full;
    std::vector<Level> levels;  // coarsest first
};

// `boundingToRound`: the mesh's bounding radius over the radius of its round section.
Level MakeLevel(int sides, float boundingToRound, Mesh mesh) {
    const float maxRound = 0.5f / (1.0f - std::cos(PI / static_cast<float>(sides)));
    return {maxRound * boundingToRound, std::make_shared<const Mesh>(std::move(mesh))};
}

const Chain& SphereChain() {
    static const Chain chain{Mesh::Get("sphere").get(),
                             {MakeLevel(8, 1, Mesh::Sphere(8, 4)), MakeLevel(12, 1, Mesh::Sphere(12, 6)),
                              MakeLevel(16, 1, Mesh::Sphere(16, 8)), MakeLevel(24, 1, Mesh::Sphere(24, 12))}};
    return chain;
}

const Chain& CapsuleChain() {
    // Half height 1, radius 0.5; each hemisphere spans a quarter turn of the profile.
    static const Chain chain{
        Mesh::Get("capsule").get(),
        {MakeLevel(8, 2, Mesh::Capsule(8, 2)), MakeLevel(12, 2, Mesh::Capsule(12, 3)),
         MakeLevel(16, 2, Mesh::Capsule(16, 4)), MakeLevel(24, 2, Mesh::Capsule(24, 6))}};
    return chain;
}

const Chain& CylinderChain() {
    // Height 2, radius 0.5: the bounding radius is sqrt(1.25), 2.24 times the round one.
    const float ratio = std::sqrt(1.25f) / 0.5f;
    static const Chain chain{
        Mesh::Get("cylinder").get(),
        {MakeLevel(8, ratio, Mesh::Cylinder(8)), MakeLevel(12, ratio, Mesh::Cylinder(12)),
         MakeLevel(16, ratio, Mesh::Cylinder(16))}};
    return chain;
}

}  // namespace

const std::shared_ptr<const Mesh>& MeshForScreenSize(const std::shared_ptr<const Mesh>& mesh,
                                                     float pixelRadius) {
    for (const Chain* chain : {&SphereChain(), &CapsuleChain(), &CylinderChain()}) {
        if (mesh.get() != chain->full) continue;
        for (const Level& level : chain->levels) {
            if (pixelRadius < level.maxPixelRadius) return level.mesh;
        }
        break;
    }
    return mesh;
}

}  // namespace engine::gl
