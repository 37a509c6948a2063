// Layout steps shared by UiRect, the UI module's walk and its hit tests.
#pragma once

#include "engine/math/Math.h"
#include "engine/ui/UiRect.h"

namespace engine::detail {

/// The object carries a canvas that has no canvas above it.
bool IsRootCanvasObject(const Transform& t);
/// The root canvas's own rectangle: the screen in canvas units, origin bottom-left.
Rect RootRect(const Transform& t);
/// Lays `t` out in its parent's rectangle: its own-space rectangle and its matrix into the
/// parent's space.
void LayoutChild(const Transform& t, const Rect& parentRect, Rect& rect, Mat4& local);
/// The pivot point in canvas units, without rotation and scale.
Vec2 CanvasOrigin(const Transform& t);
/// A screen point in the space `toScreen` maps from.
Vec2 ToLocal(const Mat4& toScreen, Vec2 pixel);

}  // namespace engine::detail
