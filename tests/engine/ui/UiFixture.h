// A headless world with a root canvas, and helpers to build UI trees and press at pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiRect.h"

namespace uitest {

using engine::Vec2;

class UiFixture : public ::testing::Test {
protected:
    /// A 1080 x 1920 screen: one pixel per canvas unit.
    explicit UiFixture(int width = 1080, int height = 1920) : runner(MakeOptions(width, height)) {
        canvasObject = runner.scene().CreateObject("Canvas");
        canvasObject->UseTransform<engine::UiRect>();
        canvas = canvasObject->AddComponent<engine::Canvas>();
    }

    static engine::HeadlessRunner::Options MakeOptions(int width, int height) {
        engine::HeadlessRunner::Options o;
        o.width = width;
        o.height = height;
        return o;
    }

    /// A child rectangle under `parent` (the canvas when null).
    engine::UiRect* AddRect(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition,
                            Vec2 sizeDelta, Vec2 pivot = {0.5f, 0.5f},
                            engine::SceneObject* parent = nullptr) {
        auto obj = std::make_unique<engine::SceneObject>(name);
        auto* r = obj->UseTransform<engine::UiRect>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->anchoredPosition = anchoredPosition;
        r->sizeDelta = sizeDelta;
        r->pivot = pivot;
        runner.scene().Adopt(std::move(obj), &(parent ? parent : canvasObject)->transform());
        return r;
    }
    /// A fixed-size box whose bottom-left corner sits at `min` in canvas units.
    engine::UiRect* AddBox(const std::string& name, Vec2 min, Vec2 size,
                           engine::SceneObject* parent = nullptr) {
        return AddRect(name, {0, 0}, {0, 0}, min, size, {0, 0}, parent);
    }

    engine::UiModule& ui() { return runner.engine().GetModule<engine::UiModule>(); }

    /// Press now, release `holdFrames` frames later, and run until the release was sampled.
    void Tap(Vec2 down, Vec2 up, int holdFrames = 1) {
        runner.input().Press(down);
        runner.input().Release(up, holdFrames);
        runner.Step(holdFrames + 1);
    }
    void Tap(Vec2 at) { Tap(at, at); }

    engine::HeadlessRunner runner;
    engine::SceneObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
