/*
 * Keeps the GPU copy of each mesh and packs the per-instance data of all meshes into one shared
 * buffer. Get uploads geometry on first sight or after a revision change. Each frame then runs
 * BeginInstances, any number of PutInstances and one UploadInstances before drawing. A mesh keeps
 * its range of the buffer from frame to frame, so its vertex arrays are pointed again only when
 * that range moves.
 */
#include "engine/render/gl/MeshCache.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine::gl {
namespace {

// Instance attributes: the model matrix's columns at 3..6, colour at 7, emission at 8.
constexpr GLuint kModelLocation = 3, kColorLocation = 7, kEmissionLocation = 8;
// A new range holds at least this many instances; ranges grow by doubling.
constexpr size_t kMinRange = 8;

}  // namespace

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

// Returns null for a missing, empty or invalid mesh and caches nothing for it. The result points
// into the cache entry, so it must not be kept past a revision change, Purge or Shutdown.
GpuMesh* MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto it = m_entries.find(mesh.get());
    // A freed mesh's address may be reused by a new one: the weak pointer tells them apart.
    if (it != m_entries.end() &&
        (it->second.mesh.lock() != mesh || it->second.revision != mesh->Revision())) {
        // Freed before the erase, which would otherwise lose the GL names.
        Free(it->second.gpu);
        m_entries.erase(it);
        it = m_entries.end();
    }
    if (it == m_entries.end()) {
        // Checked once per upload: walking every index of every mesh each frame adds up.
        if (mesh->indices.empty() || !mesh->IsValid()) return nullptr;
        Entry entry;
        entry.mesh = mesh;
        entry.revision = mesh->Revision();
        Upload(*mesh, entry.gpu);
        entry.gpu.source = mesh.get();
        it = m_entries.emplace(mesh.get(), entry).first;
    }
    return &it->second.gpu;
}

// Catches meshes that died without being asked for again, which Get would not notice. erase
// returns the next entry, so the iterator advances by hand only when an entry stays.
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

// Interleaves 8 floats per vertex, 32 bytes: position at byte 0, normal at 12, texcoord at 24.
// normals is indexed for every position and so must be as long; uvs may be empty and then gives
// zeros.
void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    std::vector<float> vertices;
    vertices.reserve(mesh.positions.size() * 8);
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        const Vec3& n = mesh.normals[i];
        const Vec2 uv = mesh.uvs.empty() ? Vec2(0) : mesh.uvs[i];
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // The shadow pass reads positions only; the others positions, normals and texcoords.
    const GLsizei stride = 8 * sizeof(float);
    // The element buffer binding belongs to the vertex array, and each attribute pointer records
    // the array buffer bound at that moment, so both are bound after the vertex array.
    auto vertexArray = [&](bool shaded) {
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        if (shaded) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        }
        return vao;
    };
    gpu.vaos[static_cast<int>(InstancePass::Shadow)] = vertexArray(false);
    gpu.vaos[static_cast<int>(InstancePass::Main)] = vertexArray(true);
    // PointInstances does not touch this one, so locations 3 to 8 have no arrays in it.
    gpu.plainVao = vertexArray(true);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.bounds.center = mesh.GetBounds().Center();
    gpu.bounds.radius = 0;
    // The farthest vertex gives a tighter sphere than the box corners: six tips at distance 1
    // along the axes give radius 1, where the corners would give about 1.73.
    for (const Vec3& p : mesh.positions)
        gpu.bounds.radius = std::max(gpu.bounds.radius, Distance(p, gpu.bounds.center));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Clearing the struct makes a second Free harmless and drops the ranges, whose slots stay as gaps
// until Compact.
void MeshCache::Free(GpuMesh& gpu) {
    for (GLuint vao : gpu.vaos)
        if (vao) glDeleteVertexArrays(1, &vao);
    if (gpu.plainVao) glDeleteVertexArrays(1, &gpu.plainVao);
    if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
    gpu = {};
}

// GLES 3.0 has no base-instance draw, so the start of the range is built into the attribute
// offsets. This must run again whenever r.first changes.
void MeshCache::PointInstances(GpuMesh& gpu, InstancePass pass) const {
    const bool shaded = pass != InstancePass::Shadow;
    const size_t base = gpu.ranges[static_cast<int>(pass)].first * sizeof(InstanceData);
    auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glBindVertexArray(gpu.vaos[static_cast<int>(pass)]);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    for (GLuint col = 0; col < 4; ++col) {
        const GLuint location = kModelLocation + col;
        glEnableVertexAttribArray(location);
        // Matrix attributes take one location per column: column 2 goes to location 5, 32 bytes
        // into the model.
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              at(offsetof(InstanceData, model) + col * 4 * sizeof(float)));
        glVertexAttribDivisor(location, 1);
    }
    if (shaded) {
        glEnableVertexAttribArray(kColorLocation);
        glVertexAttribPointer(kColorLocation, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              at(offsetof(InstanceData, color)));
        glVertexAttribDivisor(kColorLocation, 1);
        glEnableVertexAttribArray(kEmissionLocation);
        glVertexAttribPointer(kEmissionLocation, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              at(offsetof(InstanceData, emission)));
        glVertexAttribDivisor(kEmissionLocation, 1);
    }
    glBindVertexArray(0);
}

void MeshCache::BeginInstances() {
    // Makes the used counts of all ranges stale at once, without visiting them.
    ++m_frame;
    m_uploadEnd = 0;
    // Ranges of freed meshes are left behind in the buffer; once they are most of it, the
    // live ones are packed again (a few attribute pointers per mesh, not every frame).
    size_t live = 0;
    for (auto& [key, entry] : m_entries)
        for (const GpuMesh::Range& r : entry.gpu.ranges) live += r.capacity;
    // With 64 live slots this packs once m_top passes 160; the constant part keeps small scenes
    // from packing over a few gaps.
    if (m_top > 2 * live + 4 * kMinRange) Compact();
}

// Moves ranges without moving their staging data, so it is valid only before the frame's first
// PutInstances. Live capacities 16 and 8 at offsets 8 and 24 move to 0 and 16, leaving m_top at
// 24.
void MeshCache::Compact() {
    m_top = 0;
    for (auto& [key, entry] : m_entries) {
        for (int pass = 0; pass < kInstancePasses; ++pass) {
            GpuMesh::Range& r = entry.gpu.ranges[pass];
            if (r.capacity == 0) continue;
            r.first = m_top;
            m_top += r.capacity;
            PointInstances(entry.gpu, static_cast<InstancePass>(pass));
        }
    }
    m_staging.resize(m_top);
}

size_t MeshCache::Instances(const GpuMesh& mesh, InstancePass pass) const {
    const GpuMesh::Range& r = mesh.ranges[static_cast<int>(pass)];
    return r.frame == m_frame ? r.used : 0;
}

// Appends, so one mesh and pass may be filled by several calls in a frame. With capacity 8, 6 used
// and 5 more coming, 11 are needed and the range grows to 16.
void MeshCache::PutInstances(GpuMesh& gpu, InstancePass pass, const InstanceData* data, size_t count) {
    GpuMesh::Range& r = gpu.ranges[static_cast<int>(pass)];
    if (r.frame != m_frame) {
        r.frame = m_frame;
        r.used = 0;
    }
    if (count == 0) return;
    if (r.used + count > r.capacity) {
        // A new range at the end, twice as big as needed so a count that wanders stays put;
        // what was put this frame moves along.
        size_t capacity = std::max(kMinRange, r.capacity);
        while (capacity < r.used + count) capacity *= 2;
        const size_t first = m_top;
        m_top += capacity;
        // May reallocate the staging memory, so ranges are held as offsets and data must not point
        // into it.
        m_staging.resize(m_top);
        std::copy_n(m_staging.begin() + static_cast<std::ptrdiff_t>(r.first), r.used,
                    m_staging.begin() + static_cast<std::ptrdiff_t>(first));
        // Changed after the copy, which still reads from the old place.
        r.first = first;
        r.capacity = capacity;
        PointInstances(gpu, pass);
    }
    std::copy_n(data, count, m_staging.begin() + static_cast<std::ptrdiff_t>(r.first + r.used));
    r.used += count;
    // Marks the highest slot filled this frame: 3 used at offset 0 and 2 at offset 8 give 10, gaps
    // included.
    m_uploadEnd = std::max(m_uploadEnd, r.first + r.used);
}

// Call after the last PutInstances and before drawing; later additions would stay in staging
// memory.
void MeshCache::UploadInstances() {
    if (m_uploadEnd == 0) return;
    // A whole new store each frame: the driver need not wait for the last frame's draws.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // The buffer keeps its name, so the pointers set by PointInstances remain valid for the new
    // store.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uploadEnd * sizeof(InstanceData)),
                 m_staging.data(), GL_STREAM_DRAW);
}

}  // namespace engine::gl
