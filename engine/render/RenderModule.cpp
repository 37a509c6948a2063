/*
 * Collects what a frame shows into one record, m_last, and hands that record to the Renderer.
 * Render() sets the frame's immediate draws aside and marks the record stale; Gather() then fills
 * it from the scene, those draws and the registered hooks, either at once or when LastFrame() or
 * DrawLastFrame() asks. Draw() reads only the record, so it can run later than the gather.
 */
#include "engine/render/RenderModule.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderModule::RenderModule(Engine& engine) : m_engine(engine) {
}

RenderModule* RenderModule::Current() {
    Engine* e = Engine::TryGet();
    return e ? &e->GetModule<RenderModule>() : nullptr;
}

int RenderModule::AddWorldTextSource(Graphics::WorldTextSource source) {
    m_textSources.push_back({m_nextId, std::move(source)});
    return m_nextId++;
}

int RenderModule::AddOverlayDrawer(Graphics::OverlayDrawer drawer) {
    m_overlayDrawers.push_back({m_nextId, std::move(drawer)});
    return m_nextId++;
}

// Both lists take ids from one counter, so an id belongs to one hook at most and searching both is
// harmless. An unknown id does nothing.
void RenderModule::Remove(int id) {
    std::erase_if(m_textSources, [id](const auto& h) { return h.id == id; });
    std::erase_if(m_overlayDrawers, [id](const auto& h) { return h.id == id; });
}

// Drops immediate draws both queued and set aside, so a later gather cannot show them; registered
// hooks stay.
void RenderModule::SceneUnloading() {
    m_queuedItems.clear();
    m_queuedTexts.clear();
    m_lastItems.clear();
    m_lastTexts.clear();
}

void RenderModule::Render() {
    // The immediate draws of this frame move aside (swapping keeps both buffers' capacity).
    m_lastItems.clear();
    m_lastTexts.clear();
    // The lists just cleared become the new queues. Without the clearing, the previous frame's
    // draws would return to the queue and show again next frame.
    m_lastItems.swap(m_queuedItems);
    m_lastTexts.swap(m_queuedTexts);
    m_gatherPending = true;
    m_last.drawn = false;
    if (!m_drawEveryFrame) return;
    Gather();
    Draw(m_last);
}

const RenderModule::FrameRecord& RenderModule::LastFrame() const {
    if (m_gatherPending) Gather();
    return m_last;
}

void RenderModule::Gather() const {
    // Cleared before the hooks run, so one that calls LastFrame() gets the partly filled record
    // instead of starting a second gather.
    m_gatherPending = false;
    FrameRecord& frame = m_last;
    const Scene& scene = m_engine.scene();
    m_cameras.clear();
    const std::vector<Camera*>& cameras = m_cameraList.Get(scene, Camera::enabledChanges);
    m_cameras.assign(cameras.begin(), cameras.end());
    // Lower depth draws first, and equal depths keep their list order: 1, 0, 1 becomes 0, first 1,
    // second 1. Sorting a copy leaves the cached list untouched.
    std::stable_sort(m_cameras.begin(), m_cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    frame.drawn = false;
    frame.cameras = static_cast<int>(m_cameras.size());
    frame.items.clear();
    Transform::BeginWorldPass();  // one step per object for the world matrices below
    const double now = Time::timeAsDouble();  // the game clock the spins turn on
    for (MeshRenderer* r : m_rendererList.Get(scene, MeshRenderer::enabledChanges)) {
        if (!r->mesh || !r->material) continue;
        const Transform& t = r->transform();
        frame.items.push_back({r->mesh, r->material,
                               r->spin.turning() ? r->spin.WorldMatrix(t, now) : t.passLocalToWorld(),
                               r->sceneObject().layer()});
    }
    frame.items.insert(frame.items.end(), m_lastItems.begin(), m_lastItems.end());

    frame.width = Graphics::width();
    frame.height = Graphics::height();
    frame.light = Light::Current();
    m_sourceWalk.assign(m_textSources.begin(), m_textSources.end());
    frame.views.clear();
    // Resizing instead of clearing keeps the buffers of the inner lists that remain.
    frame.viewTexts.resize(m_cameras.size());
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        std::vector<WorldText>& texts = frame.viewTexts[i];
        texts.assign(m_lastTexts.begin(), m_lastTexts.end());
        // Sources run once per camera, each time adding to that camera's own list; without a
        // camera they do not run.
        for (const auto& s : m_sourceWalk) s.call(texts);
        frame.views.push_back(m_cameras[i]->MakeView(frame.width, frame.height));
    }
    m_drawerWalk.assign(m_overlayDrawers.begin(), m_overlayDrawers.end());
    frame.overlay.clear();
    for (const auto& d : m_drawerWalk) d.call(frame.overlay);
}

bool RenderModule::DrawLastFrame() {
    if (m_gatherPending) Gather();
    if (!m_last.drawn) Draw(m_last);
    return m_last.drawn;
}

void RenderModule::Draw(FrameRecord& frame) {
    Renderer& renderer = Renderer::Get();
    // The size is the one stored at the gather, so a frame gathered at zero size stays undrawable
    // until the next gather.
    frame.drawn = renderer.IsReady() && frame.width > 0 && frame.height > 0;
    if (!frame.drawn) return;
    renderer.BeginFrame(frame.width, frame.height);
    for (size_t i = 0; i < frame.views.size(); ++i)
        renderer.DrawWorld(frame.views[i], frame.light, frame.items, frame.viewTexts[i]);
    // Without a camera, an empty world pass still clears the frame to black beneath the overlay.
    if (frame.views.empty()) {
        RenderView empty;
        empty.clear = Color(0, 0, 0, 1);
        renderer.DrawWorld(empty, frame.light, {});
    }
    renderer.DrawOverlay(frame.overlay);
}

}  // namespace engine
