// The render phase of the frame loop: every enabled camera draws the active MeshRenderers and
// this frame's immediate draws (Graphics::DrawMesh / DrawText), then the overlay drawers add
// the 2D layer; the immediate queue is emptied afterwards. Without a ready Renderer or a known
// frame size nothing is drawn but the frame is still gathered (headless logic runs, tests can
// inspect LastFrame()). A headless run that only wants a picture now and then turns drawing
// every frame off and draws the last gathered frame on demand (DrawLastFrame).
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class RenderModule : public EngineModule {
public:
    explicit RenderModule(Engine& engine);

    /// The engine's render module, created on first use; nullptr without an engine.
    static RenderModule* Current();

    void Render() override;
    void SceneUnloading() override;

    void Queue(DrawItem item) { m_queuedItems.push_back(std::move(item)); }
    void Queue(WorldText text) { m_queuedTexts.push_back(std::move(text)); }
    int AddWorldTextSource(Graphics::WorldTextSource source);
    int AddOverlayDrawer(Graphics::OverlayDrawer drawer);
    void Remove(int id);

    /// What the last render phase gathered.
    struct FrameRecord {
        int cameras = 0;
        std::vector<DrawItem> items;   // MeshRenderers, then immediate draws
        std::vector<OverlayItem> overlay;
        bool drawn = false;  // false when there was no renderer or frame size, or drawing is off
        // What drawing it needs: the frame size, the light, each camera's view and world texts.
        int width = 0, height = 0;
        DirectionalLight light;
        std::vector<RenderView> views;
        std::vector<std::vector<WorldText>> viewTexts;
        /// The world texts of the last camera (none without a camera).
        const std::vector<WorldText>& texts() const {
            static const std::vector<WorldText> none;
            return viewTexts.empty() ? none : viewTexts.back();
        }
    };
    const FrameRecord& LastFrame() const { return m_last; }

    /// Whether each render phase draws (on by default). Off, frames are still gathered.
    void SetDrawEveryFrame(bool draw) { m_drawEveryFrame = draw; }
    bool drawEveryFrame() const { return m_drawEveryFrame; }
    /// Draws the last gathered frame now, unless it was drawn already; false without a ready
    /// renderer or frame size.
    bool DrawLastFrame();

private:
    Engine& m_engine;
    std::vector<DrawItem> m_queuedItems;
    std::vector<WorldText> m_queuedTexts;
    template <class F>
    struct Hook {
        int id;
        F call;
    };
    std::vector<Hook<Graphics::WorldTextSource>> m_textSources;
    std::vector<Hook<Graphics::OverlayDrawer>> m_overlayDrawers;
    int m_nextId = 1;
    FrameRecord m_last;
    bool m_drawEveryFrame = true;

    void Draw(FrameRecord& frame);
};

}  // namespace engine
