// A behaviour that appends every lifecycle message it receives to a shared log, so tests can
// compare whole sequences ("Awake A", "OnEnable A", ...).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace test {

class Recorder : public engine::Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    int order = 0;
    bool recordFrames = false;

    int ExecutionOrder() const override { return order; }

    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override {
        if (recordFrames) Add("FixedUpdate");
    }
    void Update() override {
        if (recordFrames) Add("Update");
    }
    void LateUpdate() override {
        if (recordFrames) Add("LateUpdate");
    }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    void Add(const char* what) {
        if (log) log->push_back(std::string(what) + " " + label);
    }
};

/// Adds a recorder to `o` that writes to `log`.
inline Recorder* AddRecorder(engine::SceneObject& o, std::vector<std::string>& log, std::string label, int order = 0) {
    auto r = std::make_unique<Recorder>();
    r->log = &log;
    r->label = std::move(label);
    r->order = order;
    return static_cast<Recorder*>(o.AddComponent(std::move(r)));
}

}  // namespace test
