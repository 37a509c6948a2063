// A running engine with a GameManager over level templates built in code, a fresh data folder
// for the record, and clean analytics and log. Each level template holds the four lane markers
// and two racers without bodies (tests place them by hand); the player is tagged "Player" and
// listed second, so finding it by tag is what picks it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Analytics.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/camera/TransformSmoothFollower.h"
#include "game/characters/Character.h"
#include "game/characters/InputManager.h"
#include "game/race/GameManager.h"
#include "game/race/User.h"
#include "game/ui/NumberText.h"
#include "support/GameDataFolder.h"
#include "support/GameFixture.h"

namespace race_test {

using engine::Vec3;
namespace fs = std::filesystem;

struct Lanes {
    float playerBegin = 0, playerEnd = 100;
    float aiBegin = 0, aiEnd = 100;
};

class RaceTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::unique_ptr<engine::SceneObject>> templates;
    GameManager* gm = nullptr;

    void SetUp() override {
        m_data = std::make_unique<test::GameDataFolder>();
        m_wasEditor = engine::Application::isEditor();
        engine::Application::SetIsEditor(false);
        engine::Application::ResetQuit();
        engine = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        GameManager::ClearLevelOverride();
        engine.reset();
        m_data.reset();
        engine::Application::SetIsEditor(m_wasEditor);
    }

    /// A level template named `name` with markers along the given z values.
    engine::SceneObject* AddLevel(const std::string& name, Lanes lanes = {}) {
        auto root = std::make_unique<engine::SceneObject>(name);
        auto marker = [&](const char* n, float z) {
            root->CreateChild(n)->transform().SetLocalPosition({0, 0, z});
        };
        marker("Begin Player", lanes.playerBegin);
        marker("End Player", lanes.playerEnd);
        marker("Begin AI", lanes.aiBegin);
        marker("End AI", lanes.aiEnd);
        engine::SceneObject* course = root->CreateChild("Course");
        engine::SceneObject* opponent = course->CreateChild("Opponent");
        opponent->transform().SetLocalPosition({2, 0, lanes.aiBegin});
        opponent->AddComponent<engine::Animator>();
        opponent->AddComponent<Character>()->maxMoveSpeed = 6;
        engine::SceneObject* racer = course->CreateChild("Racer");
        racer->tag = "Player";
        racer->transform().SetLocalPosition({-2, 0, lanes.playerBegin});
        racer->AddComponent<engine::Animator>();
        racer->AddComponent<Character>()->maxMoveSpeed = 6;
        templates.push_back(std::move(root));
        return templates.back().get();
    }

    /// Gives both racers of the last level template a body (gravity off) and a driving force, and, when
    /// asked, a coin trigger around each.
    void AddBodies(bool coins) {
        for (const char* name : {"Racer", "Opponent"}) {
            engine::SceneObject* racer =
                &templates.back()->transform().FindPath(std::string("Course/") + name)->sceneObject();
            test::AddRacerBody(*racer);
            racer->GetComponent<Character>()->moveForce = 30;
            if (!coins) continue;
            engine::SceneObject* coin = templates.back()->CreateChild(std::string("Coin ") + name);
            coin->tag = "Coin";
            coin->transform().SetLocalPosition(racer->transform().localPosition() + Vec3(0, 1, 0));
            auto* box = coin->AddComponent<engine::BoxCollider>();
            box->SetTrigger(true);
            box->SetSize({1, 1, 1});
        }
    }

    /// The manager over the templates added so far, with its labels, sliders, coin counter,
    /// camera follower and the player input it switches; its first frame has not run yet.
    GameManager* MakeManager(int forceLevel = 1) {
        engine::Scene& scene = engine->scene();
        input = scene.CreateObject("InputManager")->AddComponent<InputManager>();
        placeText = scene.CreateObject("Place")->AddComponent<engine::TextLabel>();
        finishText = scene.CreateObject("Finish text")->AddComponent<engine::TextLabel>();
        engine::SceneObject* coinObject = scene.CreateObject("Coins");
        coinText = coinObject->AddComponent<NumberText>();
        coinText->text = coinObject->AddComponent<engine::TextLabel>();
        playerSlider = scene.CreateObject("Player progress")->AddComponent<engine::Slider>();
        aiSlider = scene.CreateObject("AI progress")->AddComponent<engine::Slider>();
        follower = scene.CreateObject("Camera rig")->AddComponent<TransformSmoothFollower>();

        engine::SceneObject* o = scene.CreateObject("GameManager");
        gm = o->AddComponent<GameManager>();
        gm->forceLevel = forceLevel;
        for (auto& t : templates) gm->levels.emplace_back(t.get());
        gm->playerProgressPlaceText = placeText;
        gm->finishWindowText = finishText;
        gm->coinText = coinText;
        gm->playerProgressSlider = playerSlider;
        gm->aiProgressSlider = aiSlider;
        gm->cameraFollower = follower;
        return gm;
    }
    /// Makes the manager and runs its first frame.
    GameManager* Started(int forceLevel = 1) {
        MakeManager(forceLevel);
        Frame();
        return gm;
    }
    void Frame(int n = 1) { engine->Step(n, 1.0f / 60.0f); }

    static void Store(const std::string& text) {
        engine::KeyValueStore::SetString("UserData", text);
        engine::KeyValueStore::Save();
        engine::KeyValueStore::Reload();
    }
    static std::string Stored() { return engine::KeyValueStore::GetString("UserData", "<none>"); }
    /// What a fresh process would read from storage.
    static std::string StoredOnDisk() {
        engine::KeyValueStore::Reload();
        return Stored();
    }

    static void PlaceAt(Character* c, float z) {
        Vec3 p = c->transform().position();
        c->transform().SetPosition({p.x, p.y, z});
    }
    static int Count(engine::ProgressionStatus status) {
        int n = 0;
        for (auto& e : engine::Analytics::Events())
            if (e.kind == engine::AnalyticsEvent::Kind::Progression && e.status == status) ++n;
        return n;
    }
    static bool HasProgression(engine::ProgressionStatus status, const std::string& text) {
        for (auto& e : engine::Analytics::Events())
            if (e.kind == engine::AnalyticsEvent::Kind::Progression && e.status == status && e.text == text)
                return true;
        return false;
    }

    InputManager* input = nullptr;
    engine::TextLabel* placeText = nullptr;
    engine::TextLabel* finishText = nullptr;
    NumberText* coinText = nullptr;
    engine::Slider* playerSlider = nullptr;
    engine::Slider* aiSlider = nullptr;
    TransformSmoothFollower* follower = nullptr;

private:
    std::unique_ptr<test::GameDataFolder> m_data;
    bool m_wasEditor = true;
};

}  // namespace race_test
