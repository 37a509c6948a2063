// A running engine for the bonus finale: a point template built in code (a mesh and a label
// below it), circles over it, and racers that run into a circle's trigger. One physics step per
// frame unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/core/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextLabel.h"
#include "game/bonus/BonusCircle.h"
#include "game/bonus/BonusPoint.h"
#include "game/characters/Character.h"

namespace bonus_test {

using engine::SceneObject;
using engine::Vec3;

constexpr float STEP = 0.02f;

class BonusTest : public ::testing::Test {
protected:
    engine::Engine engine;
    std::unique_ptr<SceneObject> pointTemplate = std::make_unique<SceneObject>("Bonus Point");
    BonusPoint* pointPrefab = nullptr;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::Time::SetFixedDeltaTime(STEP);
        pointPrefab = pointTemplate->AddComponent<BonusPoint>();
        pointPrefab->scaleCurve = engine::Curve::Linear();
        pointPrefab->renderer = pointTemplate->CreateChild("Mesh")->AddComponent<engine::MeshRenderer>();
        pointTemplate->CreateChild("Label")->AddComponent<engine::TextLabel>();
    }
    void TearDown() override { engine::Log::SetEcho(true); }

    static engine::MaterialPtr Material(const std::string& name) {
        auto m = std::make_shared<engine::Material>();
        m->name = name;
        return m;
    }
    static std::vector<BonusData> Datas(const std::vector<int>& numbers) {
        std::vector<BonusData> datas;
        for (int n : numbers) datas.push_back({n, Material("bonus " + std::to_string(n))});
        return datas;
    }

    /// A circle over the point template at the world origin; its first frame has not run yet.
    BonusCircle* Circle(const std::vector<int>& numbers, int partCount = 8) {
        SceneObject* o = engine.scene().CreateObject("Bonus Circle");
        auto* trigger = o->AddComponent<engine::BoxCollider>();
        trigger->SetTrigger(true);
        trigger->SetSize({6, 6, 1});
        auto* circle = o->AddComponent<BonusCircle>();
        circle->bonusPointPrefab = pointPrefab;
        circle->bonusDatas = Datas(numbers);
        circle->partCount = partCount;
        return circle;
    }
    static std::vector<BonusPoint*> Points(const BonusCircle* circle) {
        std::vector<BonusPoint*> points;
        for (const auto& p : circle->bonusPoints) points.push_back(p.get());
        return points;
    }

    /// A body the trigger notices, far from the circle; `character` adds a racer to it.
    SceneObject* Runner(const std::string& name, bool character) {
        SceneObject* o = engine.scene().CreateObject(name);
        o->transform().SetPosition({0, 0, -20});
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        o->AddComponent<engine::CapsuleCollider>(Vec3(0, 0.8f, 0), 0.3f, 1.6f);
        if (character) o->AddComponent<Character>();
        return o;
    }

    void Frames(int n, float dt = STEP) { engine.Step(n, dt); }
    static float ScaleOf(const BonusPoint* p) { return p->transform().localScale().x; }
};

}  // namespace bonus_test
