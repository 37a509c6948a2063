#include "engine/render/gl/MeshLod.h"

namespace engine::gl {
namespace {

// A polygon of n sides strays r * (1 - cos(pi / n)) from its circle: with 8, 12 and 16 sides
// that is under half a pixel up to radii of about 6, 14 and 26 pixels.
struct Level {
    float maxPixelRadius;
    std::shared_ptr<const Mesh> mesh;
};
struct Chain {
    const Mesh* full;
    Level levels[3];  // coarsest first
};

const Chain& SphereChain() {
    static const Chain chain{Mesh::Get("sphere").get(),
                             {{6, std::make_shared<const Mesh>(Mesh::Sphere(8, 6))},
                              {14, std::make_shared<const Mesh>(Mesh::Sphere(12, 8))},
                              {26, std::make_shared<const Mesh>(Mesh::Sphere(16, 11))}}};
    return chain;
}

const Chain& CapsuleChain() {
    // The bounding radius of a capsule is its half height: twice its round radius.
    static const Chain chain{Mesh::Get("capsule").get(),
                             {{12, std::make_shared<const Mesh>(Mesh::Capsule(8, 3))},
                              {28, std::make_shared<const Mesh>(Mesh::Capsule(12, 4))},
                              {52, std::make_shared<const Mesh>(Mesh::Capsule(16, 6))}}};
    return chain;
}

const Chain& CylinderChain() {
    // Height 2, radius 0.5: the bounding radius is about 2.2 times the round one.
    static const Chain chain{Mesh::Get("cylinder").get(),
                             {{14, std::make_shared<const Mesh>(Mesh::Cylinder(8))},
                              {32, std::make_shared<const Mesh>(Mesh::Cylinder(12))},
                              {58, std::make_shared<const Mesh>(Mesh::Cylinder(16))}}};
    return chain;
}

}  // namespace

const std::shared_ptr<const Mesh>& MeshForScreenSize(const std::shared_ptr<const Mesh>& mesh, float pixelRadius) {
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
