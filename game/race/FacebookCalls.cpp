/*
 * Brings up the social SDK when the component awakes, or only reports an activation if the SDK is
 * already running. Initialization answers through callbacks, and both routes end in ActivateApp
 * once the SDK counts as initialized.
 */
#include "game/race/FacebookCalls.h"

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/services/SocialSdk.h"

void FacebookCalls::Reflect(engine::TypeInfo<FacebookCalls>&) {
}

GR_REGISTER_COMPONENT(FacebookCalls);

void FacebookCalls::Awake() {
    if (engine::SocialSdk::IsInitialized()) {
        engine::SocialSdk::ActivateApp();
        return;
    }
    // The service keeps the callbacks for the whole process, past this component's life.
    engine::Ref<FacebookCalls> self(this);
    engine::SocialSdk::Init(
        [self] {
            // If the component is gone by now, the branches below do the work of InitCallback, so
            // the activation is still reported.
            if (self) {
                self->InitCallback();
            } else if (engine::SocialSdk::IsInitialized()) {
                engine::SocialSdk::ActivateApp();
            } else {
                engine::Log::Info("Failed to Initialize the Facebook SDK");
            }
        },
        [self](bool isGameShown) {
            if (self) self->OnHideGame(isGameShown);
        });
}

void FacebookCalls::InitCallback() {
    if (engine::SocialSdk::IsInitialized())
        engine::SocialSdk::ActivateApp();
    else
        engine::Log::Info("Failed to Initialize the Facebook SDK");
}

void FacebookCalls::OnHideGame(bool) {
}
