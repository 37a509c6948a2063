// The UI's place in the frame: after input sampling it routes the pointer to buttons and
// sliders; in the render phase it adds every shown canvas to the overlay (after the world) and
// the labels outside canvases to the world text.
//
// Pointer routing: on a press, the topmost pointer target under the pointer (an Image or a
// TextLabel with pointerTarget, a Button's or Slider's own rectangle) in a shown canvas whose
// enclosing groups all block the pointer is hit; the nearest Button or Slider at or above it
// takes the press if it and every enclosing group are interactable. The game's own pointer
// reading (Input) is never consumed: both see the same press.
#pragma once

#include <vector>

#include "engine/core/EnabledComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

struct OverlayItem;
struct WorldText;

class Button;
class Canvas;
class Scene;
class TextLabel;
class Slider;
class Transform;

class UiModule : public EngineModule {
public:
    explicit UiModule(Engine& engine);
    ~UiModule() override;

    /// Creates the module on the current engine if missing (components call this when enabled).
    static UiModule* Ensure();

    void BeginFrame() override;
    void SceneUnloading() override;

    /// The overlay items of every shown canvas, in draw order (pixels, origin bottom-left).
    void GatherOverlay(std::vector<OverlayItem>& out);
    /// World-space text of every label outside canvases.
    void GatherWorldText(std::vector<WorldText>& out);

    /// The Button or Slider that a press at `pixel` would go to, as an object; nullptr if none.
    Behaviour* PointerTargetAt(Vec2 pixel);

    /// Root canvases in draw order.
    /// Valid until the next call.
    const std::vector<Canvas*>& RootCanvases() const;

private:
    void OnPress(Vec2 pixel);
    void OnHeld(Vec2 pixel);
    void OnRelease(Vec2 pixel);

    Engine& m_engine;
    int m_overlayHook = 0;
    int m_textHook = 0;
    Ref<Button> m_pressedButton;
    Ref<Slider> m_draggedSlider;
    mutable std::vector<Canvas*> m_canvasScratch;  // RootCanvases' buffers
    mutable std::vector<Canvas*> m_rootCanvases;
    // The scene's enabled canvases in scene order, from the woken canvases (not a walk of the
    // scene), again only after they, the hierarchy or the set of live objects changed.
    struct CanvasKey {
        const Scene* scene;
        uint64_t changes, structure, deaths;
        size_t woken;
        bool operator==(const CanvasKey&) const = default;
    };
    const std::vector<Canvas*>& SceneCanvases() const;
    mutable CanvasKey m_canvasKey{};
    mutable bool m_canvasesValid = false;
    mutable std::vector<Canvas*> m_canvases;
    mutable std::vector<std::vector<int>> m_canvasPaths;  // SceneCanvases' buffer
    // The scene's enabled labels, walked again only after they changed.
    EnabledComponents<TextLabel> m_labelList;
};

}  // namespace engine
