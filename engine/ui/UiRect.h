// A user-interface rectangle: a transform laid out inside its parent's rectangle by anchors.
//
// Layout (all in canvas units, y up). With the parent's rectangle P:
//   size       = P.size * (anchorMax - anchorMin) + sizeDelta
//   pivotPoint = P.min + P.size * (anchorMin + (anchorMax - anchorMin) * pivot) + anchoredPosition
// The rectangle spans [-pivot * size, (1 - pivot) * size] around its pivot point; localRotation
// and localScale turn and scale it about the pivot. anchoredPosition decides the in-plane
// position: localPosition.x/y do not move a UiRect (localPosition.z is kept as depth only).
// A canvas's own rectangle is the whole screen. An object without a UiRect under a canvas
// passes its parent's rectangle through unchanged.
#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {

template <class T>
class TypeInfo;
class Canvas;

/// An axis-aligned rectangle: bottom-left corner and size.
struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    /// Edges included.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

class UiRect : public Transform {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    /// Stretches over the whole parent (anchors 0..1, no size delta, centred).
    void Stretch();

    /// The rectangle in its own space: origin at the pivot, canvas units.
    Rect rect() const;
    /// The laid-out rectangle in canvas units (origin the canvas's bottom-left), without the
    /// rotation and scale of this rectangle and its parents.
    Rect CanvasRect() const;
    /// Own space (origin at the pivot, canvas units) to canvas units, with every local
    /// rotation and scale up to the canvas.
    Mat4 CanvasMatrix() const;
    /// Own space to screen pixels (origin bottom-left): CanvasMatrix scaled by the canvas.
    Mat4 ScreenMatrix() const;
    /// Axis-aligned bounds on screen, in pixels (exact without rotation).
    Rect ScreenRect() const;
    /// Whether a screen pixel (origin bottom-left) falls inside the rotated/scaled rectangle.
    bool ContainsScreenPoint(Vec2 pixel) const;
    /// A screen pixel in own space (origin at the pivot, canvas units).
    Vec2 ScreenToLocal(Vec2 pixel) const;

    /// The nearest canvas at or above this object (enabled or not); nullptr outside a canvas.
    Canvas* canvas() const;

    static void Reflect(TypeInfo<UiRect>& t);
};

/// Layout helpers that also serve objects with a plain Transform under a canvas.
namespace UiLayout {
/// Own-space rectangle of any transform under a canvas (a plain transform takes its parent's).
Rect LocalRect(const Transform& t);
/// Own space to canvas units for any transform under a canvas.
Mat4 CanvasMatrix(const Transform& t);
}  // namespace UiLayout

}  // namespace engine
