#include "engine/services/SocialSdk.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {
namespace {

struct State {
    bool initialized = false;
    bool failInit = false;
    int activations = 0;
    std::string appId;  // kept for a real backend; never printed
    std::vector<std::function<void()>> pendingInits;
    std::vector<std::function<void(bool)>> hideCallbacks;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

bool SocialSdk::IsInitialized() { return S().initialized; }

namespace {
// Completes pending start-ups at the beginning of each frame of the running engine.
struct SocialSdkFrameHook : EngineModule {
    explicit SocialSdkFrameHook(Engine&) {}
    void BeginFrame() override { SocialSdk::OnFrame(); }
};
}  // namespace

void SocialSdk::Init(std::function<void()> onInitialized, std::function<void(bool isGameShown)> onHideGame) {
    if (Engine* engine = Engine::TryGet()) engine->GetModule<SocialSdkFrameHook>();
    State& state = S();
    const char* appId = std::getenv("GATERUNNER_SOCIAL_APP_ID");
    state.appId = appId ? appId : "";
    state.pendingInits.push_back(std::move(onInitialized));
    if (onHideGame) state.hideCallbacks.push_back(std::move(onHideGame));
}

void SocialSdk::ActivateApp() {
    if (!S().initialized) {
        Log::Warning("SocialSdk: ActivateApp before initialisation ignored");
        return;
    }
    ++S().activations;
    Log::Info("SocialSdk: app activated");
}

int SocialSdk::ActivationCount() { return S().activations; }

bool SocialSdk::HasAppId() { return !S().appId.empty(); }

void SocialSdk::OnFrame() {
    State& state = S();
    if (state.pendingInits.empty()) return;
    // Taken out first: a callback may call Init() again, which waits for the next frame.
    std::vector<std::function<void()>> completing;
    completing.swap(state.pendingInits);
    if (!state.failInit && !state.initialized) {
        state.initialized = true;
        Log::Info(HasAppId() ? "SocialSdk: initialized" : "SocialSdk: initialized (no app id set)");
    }
    for (auto& callback : completing)
        if (callback) callback();
}

void SocialSdk::ResetForTests() { S() = State{}; }

void SocialSdk::SimulateInitFailureForTests(bool fail) { S().failInit = fail; }

void SocialSdk::SimulateHideGameForTests(bool isGameShown) {
    // A copy: a callback may call Init() and add to the list.
    auto callbacks = S().hideCallbacks;
    for (auto& callback : callbacks) callback(isGameShown);
}

}  // namespace engine
