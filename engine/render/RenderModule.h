// The render phase of the frame loop: every enabled camera draws the active MeshRenderers and
// this frame's immediate draws (Graphics::DrawMesh / DrawText), then the overlay drawers add
// the 2D layer; the immediate queue is emptied afterwards. A renderer with a spin is gathered
// turned to the game time of the gather (DrawnSpin). Without a ready Renderer or a known
// frame size nothing is drawn but the frame is still gathered (headless logic runs, tests can
// inspect LastFrame()). A headless run that only wants a picture now and then turns drawing
// every frame off: its frames are then not even gathered, only what the frame drew immediately
// is kept, and the frame is gathered when it is asked for (LastFrame, DrawLastFrame). Gathering
// reuses the record's buffers, so a frame that is drawn allocates nothing once they have grown.
#pragma once

#include <vector>

#include "engine/core/EnabledComponents.h"
#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Camera;
class MeshRenderer;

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
    /// With drawing every frame off, this gathers the last frame now (from the scene as it is),
    /// so a reference kept across frames is only brought up to date by calling it again.
    const FrameRecord& LastFrame() const;

    /// Whether each render phase draws (on by default). Off, frames are gathered on demand.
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
    mutable FrameRecord m_last;
    // The last render phase's immediate draws, kept while its frame is not gathered yet.
    mutable std::vector<DrawItem> m_lastItems;
    mutable std::vector<WorldText> m_lastTexts;
    mutable bool m_gatherPending = false;
    // Copies of the hooks walked while they run (they may add or remove hooks meanwhile).
    mutable std::vector<Hook<Graphics::WorldTextSource>> m_sourceWalk;
    mutable std::vector<Hook<Graphics::OverlayDrawer>> m_drawerWalk;
    mutable std::vector<Camera*> m_cameras;
    // The scene's enabled cameras and renderers, walked again only after they changed.
    mutable EnabledComponents<Camera> m_cameraList;
    mutable EnabledComponents<MeshRenderer> m_rendererList;
    bool m_drawEveryFrame = true;

    void Gather() const;
    void Draw(FrameRecord& frame);
};

}  // namespace engine
