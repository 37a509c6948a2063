// The social-network service, local: it talks to nobody and completes its start-up one frame
// after it is asked to, as a real network SDK completes asynchronously.
#pragma once

#include <functional>

namespace engine {

/// Main thread only.
///
/// The app id is a setting, read at Init() from the environment variable
/// GATERUNNER_SOCIAL_APP_ID; it is never logged. The local service initialises with or without
/// one (HasAppId() tells which).
class SocialSdk {
public:
    static bool IsInitialized();

    /// Stores the callbacks and returns; nothing is called from inside Init(). At the next
    /// OnFrame() the service becomes initialised (unless a failure is simulated) and
    /// `onInitialized` runs. Several Init() calls before that frame each get their callback,
    /// in call order. `onHideGame(isGameShown)` is kept for as long as the process runs and
    /// called when the service hides or shows the game (only SimulateHideGameForTests does).
    static void Init(std::function<void()> onInitialized, std::function<void(bool isGameShown)> onHideGame);

    /// Reports that the app was activated. Counted when initialised; before that it is
    /// ignored with a warning.
    static void ActivateApp();
    static int ActivationCount();
    static bool HasAppId();

    /// Called by the frame loop at the start of every frame: completes pending Init() calls.
    /// An Init() made inside a callback completes at the following frame.
    static void OnFrame();

    // Test controls.
    /// Back to the start-up state: not initialised, no callbacks, no activations, no failure.
    static void ResetForTests();
    /// The pending and later Init() calls complete without initialising (the callback still runs).
    static void SimulateInitFailureForTests(bool fail);
    /// Calls every stored hide callback with `isGameShown`.
    static void SimulateHideGameForTests(bool isGameShown);
};

}  // namespace engine
