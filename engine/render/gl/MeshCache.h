// Private to engine/render: GPU copies of CPU meshes, uploaded on first draw and again when a
// mesh's revision changes; entries of meshes nobody holds any more are freed by Purge().
// It also holds the frame's per-instance data: every (mesh, pass) has its own range of one
// instance buffer, which that pass's vertex array of the mesh points at, so a frame's instances
// go to the GPU in one upload and each draw is a bind and a draw (GLES 3 has no base instance).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/gl/Frustum.h"
#include "engine/render/gl/Gl.h"

namespace engine::gl {

/// The passes that draw instances, each with its own vertex array per mesh.
enum class InstancePass { Shadow = 0, Main = 1 };
inline constexpr int kInstancePasses = 2;

struct GpuMesh {
    GLuint vertexBuffer = 0, indexBuffer = 0;
    /// Per pass: reads the instance attributes from the mesh's range of the instance buffer.
    GLuint vaos[kInstancePasses] = {};
    /// No instance arrays: one object drawn with the instance attributes set as constants.
    GLuint plainVao = 0;
    GLsizei indexCount = 0;
    BoundingSphere bounds;         // mesh-local, encloses every vertex
    const Mesh* source = nullptr;  // the CPU mesh it was made from (alive while the entry is)
    struct Range {
        size_t first = 0, capacity = 0, used = 0;  // in instances
        uint64_t frame = 0;                        // the frame `used` counts for
    } ranges[kInstancePasses];
};

/// Per-instance data: the model matrix (the world shader derives the normal matrix from it),
/// the colour (rgba) and the emission (rgb, w unused) of the object's material.
struct InstanceData {
    float model[16];
    float color[4];
    float emission[4];
};

class MeshCache {
public:
    bool Init();
    void Shutdown();
    /// The GPU mesh, uploading it when new or modified; nullptr for an empty or invalid mesh.
    GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    /// Frees the GPU copies of meshes that no longer exist.
    void Purge();

    /// Starts a frame's instances: every range is empty again.
    void BeginInstances();
    /// Appends instances to the mesh's range for `pass` (growing it when full; the data already
    /// put this frame moves with it). Between BeginInstances and UploadInstances only.
    void PutInstances(GpuMesh& mesh, InstancePass pass, const InstanceData* data, size_t count);
    /// Instances put for the mesh and pass this frame.
    size_t Instances(const GpuMesh& mesh, InstancePass pass) const;
    /// The instances put for the mesh and pass this frame (Instances() of them).
    const InstanceData* InstancesOf(const GpuMesh& mesh, InstancePass pass) const {
        return m_staging.data() + mesh.ranges[static_cast<int>(pass)].first;
    }
    /// Sends the frame's instances in one upload (none when nothing was put).
    void UploadInstances();
    /// Instance slots the buffer holds (live and freed ranges).
    size_t InstanceCapacity() const { return m_top; }

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        uint64_t revision = 0;
        GpuMesh gpu;
    };
    void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Free(GpuMesh& gpu);
    /// Points the pass's vertex array of the mesh at its range.
    void PointInstances(GpuMesh& gpu, InstancePass pass) const;
    /// Lays every live range out anew from the start of the buffer (after meshes were freed).
    void Compact();

    std::unordered_map<const Mesh*, Entry> m_entries;
    GLuint m_instanceBuffer = 0;
    std::vector<InstanceData> m_staging;  // the frame's instances at their ranges' places
    size_t m_top = 0;                     // end of the last range given out
    size_t m_uploadEnd = 0;               // end of the furthest range used this frame
    uint64_t m_frame = 1;
};

}  // namespace engine::gl
