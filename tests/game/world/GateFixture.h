// Gates built in code: an obstacle with its target door (inactive while it is put together, so
// the obstacle finds the door on creation and the door subscribes to its targets when enabled),
// trigger volumes under it, and a record of what the gate and its targets fire.
#pragma once

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/world/MultiTargetDoor.h"
#include "game/world/Obstacle.h"

namespace world_test {

class GateTest : public RacerWorldTest {
protected:
    /// "<gate> opened", "<gate> closed", "<target> on", "<target> off", in order.
    std::vector<std::string> events;

    void SetUp() override {
        RacerWorldTest::SetUp();
        engine::Log::Clear();
    }

    HitListener* Target(const std::string& name, Vec3 position = {0, 0, 0}) {
        auto* l = Make(name, position)->AddComponent<HitListener>();
        l->onSwitchedOn.AddListener([this, name] { events.push_back(name + " on"); });
        l->onSwitchedOff.AddListener([this, name] { events.push_back(name + " off"); });
        return l;
    }

    Obstacle* Gate(const std::string& name, const std::vector<HitListener*>& targets,
                   MultiTargetDoor::DoorType type = MultiTargetDoor::DoorType::AllSwitch,
                   Vec3 position = {0, 0, 0}) {
        SceneObject* o = Make(name, position);
        o->SetActive(false);
        auto* obstacle = o->AddComponent<Obstacle>();
        auto* door = o->AddComponent<MultiTargetDoor>();
        door->doorType = type;
        for (HitListener* t : targets) door->targetList.emplace_back(t);
        obstacle->onOpened.AddListener([this, name] { events.push_back(name + " opened"); });
        obstacle->onClosed.AddListener([this, name] { events.push_back(name + " closed"); });
        o->SetActive(true);
        return obstacle;
    }

    /// A trigger volume of `size` under `parent`, centred at `localCenter`.
    template <class Area>
    Area* Volume(SceneObject* parent, const std::string& name, Vec3 localCenter, Vec3 size) {
        SceneObject* o = Make(name, {0, 0, 0}, parent);
        o->transform().SetLocalPosition(localCenter);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        return o->AddComponent<Area>();
    }

    static void Hit(HitListener* target) { target->ReceiveDirectHit(engine::Collision{}); }
    static int DoorLogLines(const std::string& gate) {
        int n = 0;
        for (const auto& line : engine::Log::Lines())
            if (line.text == "MultiTargetDoor Open: " + gate) ++n;
        return n;
    }
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }
};

}  // namespace world_test
