/*
 * Places a rectangle by recursing up its transform parents. Each step lays one object out in its
 * parent's rectangle through detail::LayoutChild, and the climb ends at a root canvas object, or
 * at a transform without a parent, which is laid out in an empty rectangle. No result is kept
 * here, so a query sees the current anchors and parents. Values stay in canvas units until
 * ScreenMatrix applies the canvas's scale factor; hit tests go back through that matrix's inverse.
 */
#include "engine/ui/UiRect.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/detail/Layout.h"
#include "engine/ui/detail/UiKind.h"

namespace engine {

void UiRect::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
    pivot = {0.5f, 0.5f};
}

Rect UiRect::rect() const {
    return UiLayout::LocalRect(*this);
}

Rect UiRect::CanvasRect() const {
    const Rect local = rect();
    // local.min is measured from the pivot: a 100 by 100 rectangle with pivot 0.5 whose pivot lies
    // at (400, 300) starts at (350, 250).
    return {detail::CanvasOrigin(*this) + local.min, local.size};
}

Mat4 UiRect::CanvasMatrix() const {
    return UiLayout::CanvasMatrix(*this);
}

Mat4 UiRect::ScreenMatrix() const {
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1.0f;
    // The scale stands on the left so that it also multiplies the positions: at factor 2, canvas
    // point (10, 20) becomes pixel (20, 40).
    return glm::scale(Mat4(1.0f), Vec3(s, s, 1)) * CanvasMatrix();
}

Rect UiRect::ScreenRect() const {
    const Rect r = rect();
    const Mat4 m = ScreenMatrix();
    // Starts inside out so that the first corner replaces both bounds. All four corners are
    // needed, since under rotation any of them can be the outermost.
    Vec2 lo(1e30f), hi(-1e30f);
    const Vec2 corners[4] = {r.min, {r.max().x, r.min.y}, r.max(), {r.min.x, r.max().y}};
    for (const Vec2& c : corners) {
        const Vec4 p = m * Vec4(c, 0, 1);
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    return {lo, hi - lo};
}

Vec2 UiRect::ScreenToLocal(Vec2 pixel) const {
    return detail::ToLocal(ScreenMatrix(), pixel);
}

bool UiRect::ContainsScreenPoint(Vec2 pixel) const {
    // In own space a turned rectangle is axis-aligned again, so the plain edge test is enough.
    return rect().Contains(ScreenToLocal(pixel));
}

Canvas* UiRect::canvas() const {
    return sceneObject().GetComponentInParent<Canvas>();
}

void UiRect::Reflect(TypeInfo<UiRect>& t) {
    t.Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("anchoredPosition", &UiRect::anchoredPosition)
        .Field("sizeDelta", &UiRect::sizeDelta)
        .Field("pivot", &UiRect::pivot);
}

GR_REGISTER_COMPONENT(UiRect);

namespace detail {

bool IsRootCanvasObject(const Transform& t) {
    const Canvas* c = FirstUi<Canvas>(t.sceneObject());
    return c && c->isRootCanvas();
}

void LayoutChild(const Transform& t, const Rect& parentRect, Rect& rect, Mat4& local) {
    if (const auto* r = dynamic_cast<const UiRect*>(&t)) {
        // With equal anchors the span is 0 and sizeDelta is the size; with anchors 0 to 1 in a
        // parent 800 wide, a sizeDelta of -20 gives 780.
        const Vec2 span = r->anchorMax - r->anchorMin;
        const Vec2 size = parentRect.size * span + r->sizeDelta;
        const Vec2 pivotPoint =
            parentRect.min + parentRect.size * (r->anchorMin + span * r->pivot) + r->anchoredPosition;
        rect = {-r->pivot * size, size};
        // Read right to left: scale, turn about the pivot, then move to the pivot point.
        local = glm::translate(Mat4(1.0f), Vec3(pivotPoint, r->localPosition().z)) *
                glm::mat4_cast(r->localRotation()) * glm::scale(Mat4(1.0f), r->localScale());
        return;
    }
    rect = parentRect;
    local = t.localMatrix();
}

Rect RootRect(const Transform& t) {
    // Used without a null check, so call this where IsRootCanvasObject holds, as LocalRect does.
    const Canvas* c = FirstUi<Canvas>(t.sceneObject());
    return {Vec2(0, 0), c->canvasSize()};
}

Vec2 CanvasOrigin(const Transform& t) {
    if (IsRootCanvasObject(t)) return {0, 0};
    const Transform* p = t.parent();
    const Rect parentRect = p ? UiLayout::LocalRect(*p) : Rect{};
    const Vec2 parentOrigin = p ? CanvasOrigin(*p) : Vec2(0, 0);
    Rect rect;
    Mat4 local;
    LayoutChild(t, parentRect, rect, local);
    // Takes the translation column alone, which leaves out the rotation and scale of this object
    // and its parents.
    return parentOrigin + Vec2(local[3]);
}

Vec2 ToLocal(const Mat4& toScreen, Vec2 pixel) {
    const Vec4 p = glm::inverse(toScreen) * Vec4(pixel, 0, 1);
    return {p.x, p.y};
}

}  // namespace detail

namespace UiLayout {

Rect LocalRect(const Transform& t) {
    if (detail::IsRootCanvasObject(t)) return detail::RootRect(t);
    const Transform* p = t.parent();
    Rect rect;
    Mat4 local;
    detail::LayoutChild(t, p ? LocalRect(*p) : Rect{}, rect, local);
    return rect;
}

Mat4 CanvasMatrix(const Transform& t) {
    if (detail::IsRootCanvasObject(t)) return Mat4(1.0f);
    const Transform* p = t.parent();
    Rect rect;
    Mat4 local;
    detail::LayoutChild(t, p ? LocalRect(*p) : Rect{}, rect, local);
    return p ? CanvasMatrix(*p) * local : local;
}

}  // namespace UiLayout

}  // namespace engine
