/*
 * Mirrors CPU meshes in GL buffers, keyed by mesh address. Get() uploads on first use or after a
 * revision change, and Purge() drops entries whose mesh has died. Init() must come before the
 * first Get(), because each vertex array records the shared instance buffer at upload.
 */
#include "engine/render/gl/MeshCache.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine::gl {

bool MeshCache::Init() {
    if (!m_instanceBuffer) glGenBuffers(1, &m_instanceBuffer);
    return m_instanceBuffer != 0;
}

void MeshCache::Shutdown() {
    for (auto& [key, entry] : m_entries) Free(entry.gpu);
    m_entries.clear();
    if (m_instanceBuffer) glDeleteBuffers(1, &m_instanceBuffer);
    m_instanceBuffer = 0;
}

const GpuMesh* MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    // The returned pointer stays valid while other entries are added, but not past a Purge() that
    // drops this mesh, a re-upload of it, or Shutdown().
    if (!mesh) return nullptr;
    auto it = m_entries.find(mesh.get());
    // A freed mesh's address may be reused by a new one: the weak pointer tells them apart.
    if (it != m_entries.end() &&
        (it->second.mesh.lock() != mesh || it->second.revision != mesh->Revision())) {
        // The stale copy goes before the new mesh is validated, so a mesh edited into an invalid
        // state stops drawing rather than showing its old shape.
        Free(it->second.gpu);
        m_entries.erase(it);
        it = m_entries.end();
    }
    if (it == m_entries.end()) {
        // Checked once per upload: walking every index of every mesh each frame adds up.
        if (mesh->indices.empty() || !mesh->IsValid()) return nullptr;
        Entry entry;
        // Held weakly, so the cache does not keep a mesh alive and Purge() can see when it is
        // gone.
        entry.mesh = mesh;
        entry.revision = mesh->Revision();
        Upload(*mesh, entry.gpu);
        it = m_entries.emplace(mesh.get(), entry).first;
    }
    return &it->second.gpu;
}

void MeshCache::Purge() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.mesh.expired()) {
            Free(it->second.gpu);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    std::vector<float> vertices;
    // Eight floats per vertex: position, normal and texture coordinates, interleaved. Meshes
    // without uvs get (0, 0).
    vertices.reserve(mesh.positions.size() * 8);
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        const Vec3& n = mesh.normals[i];
        const Vec2 uv = mesh.uvs.empty() ? Vec2(0) : mesh.uvs[i];
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));

    // A vertex array records the bound array buffer at each glVertexAttribPointer call, so
    // switching buffers here leaves attributes 0 to 2 on the vertex buffer.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    for (GLuint col = 0; col < 4; ++col) {
        // A mat4 attribute takes four consecutive locations, one per column: 3 to 6, at byte
        // offsets 0, 16, 32 and 48.
        const GLuint location = 3 + col;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(static_cast<size_t>(col) * 4 * sizeof(float)));
        // A divisor of 1 advances the column once per instance instead of once per vertex.
        glVertexAttribDivisor(location, 1);
    }

    // The index buffer binding is part of the vertex array's state, so it has to be made while the
    // array is still bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.bounds.center = mesh.GetBounds().Center();
    // The radius is the distance to the farthest vertex from the box centre. Corners (0,0,0),
    // (2,0,0) and (0,2,0) give centre (1,1,0) and radius about 1.41.
    gpu.bounds.radius = 0;
    for (const Vec3& p : mesh.positions)
        gpu.bounds.radius = std::max(gpu.bounds.radius, Distance(p, gpu.bounds.center));
    // Unbinding the array first keeps later buffer bindings from altering it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
    // Zeroed handles make a second Free() harmless.
    gpu = {};
}

}  // namespace engine::gl
