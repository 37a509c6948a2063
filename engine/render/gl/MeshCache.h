// Private to engine/render: GPU copies of CPU meshes, uploaded on first draw and again when a
// mesh's revision changes; entries of meshes nobody holds any more are freed by Purge().
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/Mesh.h"
#include "engine/render/gl/Frustum.h"
#include "engine/render/gl/Gl.h"

namespace engine::gl {

struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    BoundingSphere bounds;  // mesh-local, encloses every vertex
};

/// Per-instance data streamed before each instanced draw: the model matrix (the world shader
/// derives the normal matrix from it).
struct InstanceData {
    float model[16];
};

class MeshCache {
public:
    bool Init();
    void Shutdown();
    /// The GPU mesh, uploading it when new or modified; nullptr for an empty or invalid mesh.
    const GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    /// Frees the GPU copies of meshes that no longer exist.
    void Purge();
    /// The buffer every VAO reads its instance attributes from.
    GLuint InstanceBuffer() const { return m_instanceBuffer; }

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        uint64_t revision = 0;
        GpuMesh gpu;
    };
    void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Free(GpuMesh& gpu);

    std::unordered_map<const Mesh*, Entry> m_entries;
    GLuint m_instanceBuffer = 0;
};

}  // namespace engine::gl
