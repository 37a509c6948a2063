#include "engine/render/RenderModule.h"

#include <algorithm>

#include "engine/core/Scene.h"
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

void RenderModule::Remove(int id) {
    std::erase_if(m_textSources, [id](const auto& h) { return h.id == id; });
    std::erase_if(m_overlayDrawers, [id](const auto& h) { return h.id == id; });
}

void RenderModule::SceneUnloading() {
    m_queuedItems.clear();
    m_queuedTexts.clear();
}

void RenderModule::Render() {
    const Scene& scene = m_engine.scene();
    std::vector<Camera*> cameras = scene.FindObjectsOfType<Camera>();
    std::erase_if(cameras, [](Camera* c) { return !c->IsEnabled(); });
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });

    FrameRecord frame;
    frame.cameras = static_cast<int>(cameras.size());
    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsEnabled() || !r->mesh || !r->material) continue;
        frame.items.push_back(
            {r->mesh, r->material, r->transform().localToWorldMatrix(), r->sceneObject().layer});
    }
    frame.items.insert(frame.items.end(), std::make_move_iterator(m_queuedItems.begin()),
                       std::make_move_iterator(m_queuedItems.end()));
    m_queuedItems.clear();
    std::vector<WorldText> queuedTexts = std::move(m_queuedTexts);
    m_queuedTexts.clear();

    frame.width = Graphics::width();
    frame.height = Graphics::height();
    frame.light = Light::Current();
    // Hooks may register or remove hooks while they run: walk copies.
    const auto textSources = m_textSources;
    for (Camera* camera : cameras) {
        std::vector<WorldText> texts = queuedTexts;
        for (const auto& s : textSources) s.call(texts);
        frame.views.push_back(camera->MakeView(frame.width, frame.height));
        frame.viewTexts.push_back(std::move(texts));
    }
    const auto drawers = m_overlayDrawers;
    for (const auto& d : drawers) d.call(frame.overlay);
    if (m_drawEveryFrame) Draw(frame);
    m_last = std::move(frame);
}

bool RenderModule::DrawLastFrame() {
    if (!m_last.drawn) Draw(m_last);
    return m_last.drawn;
}

void RenderModule::Draw(FrameRecord& frame) {
    Renderer& renderer = Renderer::Get();
    frame.drawn = renderer.IsReady() && frame.width > 0 && frame.height > 0;
    if (!frame.drawn) return;
    renderer.BeginFrame(frame.width, frame.height);
    for (size_t i = 0; i < frame.views.size(); ++i)
        renderer.DrawWorld(frame.views[i], frame.light, frame.items, frame.viewTexts[i]);
    if (frame.views.empty()) {
        RenderView empty;
        empty.clear = Color(0, 0, 0, 1);
        renderer.DrawWorld(empty, frame.light, {});
    }
    renderer.DrawOverlay(frame.overlay);
}

}  // namespace engine
