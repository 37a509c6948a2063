// A screen overlay: the root of a tree of UI rectangles drawn over the world.
//
// A canvas lays its tree out at `referenceResolution` (1080 x 1920 portrait by default) and
// scales it to the screen by one factor, the geometric blend of the width and height ratios:
//   scale = (screenW / refW)^(1 - matchWidthOrHeight) * (screenH / refH)^matchWidthOrHeight
// so 0 fits the width, 1 fits the height, 0.5 (the default) sits between. On a screen wider than
// the reference's aspect, `matchWhenWider` takes the place of matchWidthOrHeight when it is 0 or
// more (1: a portrait layout keeps its share of the height on a landscape screen); below 0 (the
// default) it is not used. Both give the same scale at the reference's aspect. The canvas's own
// rectangle is then the screen measured in canvas units (screen / scale).
//
// A canvas inside another canvas (a window on the screen canvas) uses the root canvas's scale
// and is laid out by its own UiRect; its `enabled` flag shows or hides its subtree only.
// `enabled` decides both drawing and pointer hits. Root canvases draw in sortingOrder, then in
// scene order; inside a canvas, objects draw in hierarchy order (later siblings on top).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas : public Behaviour {
public:
    Canvas() { TrackEnabledChanges(&enabledChanges); }
    /// Bumped whenever a Canvas is enabled or disabled (see EnabledComponents).
    static inline uint64_t enabledChanges = 0;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    float matchWhenWider = -1.0f;
    int sortingOrder = 0;

    /// The canvas whose scale this one uses (itself when it is a root).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const;
    /// Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    /// The scale for a given screen size and settings (see above); 1 for an empty screen.
    static float ScaleFor(Vec2 screenSize, Vec2 referenceResolution, float matchWidthOrHeight,
                          float matchWhenWider = -1.0f);
    /// The root canvas's size in canvas units (screen / scale).
    Vec2 canvasSize() const;
    /// Drawn and hit: this canvas and every canvas above it enabled, object active.
    bool IsShown() const;

    ~Canvas() override;

    /// Every canvas that has woken and is not yet gone, enabled or not, in any scene, in no
    /// particular order: the UI finds the scene's canvases here instead of walking the scene.
    static const std::vector<Canvas*>& Woken();

    static void Reflect(TypeInfo<Canvas>& t);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool m_listed = false;
};

}  // namespace engine
