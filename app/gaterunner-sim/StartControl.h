// Finding and pressing the main menu's start control in a headless run.
#pragma once

#include "engine/math/Math.h"

namespace engine {
class Button;
class Scene;
class UiModule;
}  // namespace engine

/// The start control: a Button on an object named like "startButton" / "Start Button" /
/// "Start" / "Play" (case, spaces and underscores ignored); nullptr if the scene has none.
engine::Button* FindStartControl(const engine::Scene& scene);
/// The screen pixel to press the button at when a press there would reach it now.
bool PressPoint(engine::UiModule& ui, engine::Button& button, engine::Vec2& pixel);
