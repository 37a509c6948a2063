#include "game/ui/RivalLeadHint.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/TextLabel.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/ui/tovra/TovraWindow.h"

using engine::KeyValueStore;

void RivalLeadHint::Reflect(engine::TypeInfo<RivalLeadHint>& t) {
    t.Field("window", &RivalLeadHint::window)
        .Field("label", &RivalLeadHint::label)
        .Field("text", &RivalLeadHint::text)
        .Field("leadThreshold", &RivalLeadHint::leadThreshold)
        .Field("showSeconds", &RivalLeadHint::showSeconds);
}

GR_REGISTER_COMPONENT(RivalLeadHint);

bool RivalLeadHint::AlreadyShown() {
    return KeyValueStore::LoadedUnreadable() || KeyValueStore::HasKey(STORE_KEY);
}

void RivalLeadHint::Update() {
    if (m_state == State::Done) return;
    const GameManager* gm = GameManager::instance.get();
    const Character* player = gm ? gm->player.get() : nullptr;
    const bool racing = player && gm->ai && gm->inputEnabled() && !gm->raceFinished;
    if (m_state == State::Showing) {
        // Real time: slow motion while aiming must not keep the hint up longer.
        if (!racing || engine::Time::unscaledTime() >= m_hideAt || player->shotsFired() > m_shotsAtShow) Hide();
        return;
    }
    if (!racing) return;
    // Measured here rather than read from the race manager, whose update may come after this one.
    const float playerProgress = gm->GetProgress(player, gm->playerBeginPosition.get(), gm->playerEndPosition.get());
    const float aiProgress = gm->GetProgress(gm->ai.get(), gm->aiBeginPosition.get(), gm->aiEndPosition.get());
    // A threshold that is not a number never shows the hint.
    if (std::isfinite(leadThreshold) && aiProgress > playerProgress + std::max(leadThreshold, 0.0f)) TryShow();
}

bool RivalLeadHint::TryShow() {
    m_state = State::Done;
    if (KeyValueStore::LoadedUnreadable() && !KeyValueStore::HasKey(STORE_KEY)) {
        // Someone played here before; their mark went with the unreadable store. Kept with the
        // record's next save.
        KeyValueStore::SetString(STORE_KEY, SHOWN);
        return false;
    }
    if (AlreadyShown()) return false;
    KeyValueStore::SetString(STORE_KEY, SHOWN);
    if (!KeyValueStore::Save()) {
        engine::Log::Warning("RivalLeadHint: its mark could not be saved; the hint is not shown");
        return false;
    }
    if (engine::TextLabel* l = label.get()) l->text = text;
    if (Tovra::TovraWindow* w = window.get()) w->Open();
    // A time that is not a number lets the hint go at once rather than never.
    m_hideAt = engine::Time::unscaledTime() + (std::isfinite(showSeconds) ? std::max(showSeconds, 0.0f) : 0.0f);
    m_shotsAtShow = GameManager::instance->player->shotsFired();
    m_state = State::Showing;
    engine::Log::Info("RivalLeadHint: shown");
    return true;
}

void RivalLeadHint::Hide() {
    m_state = State::Done;
    if (Tovra::TovraWindow* w = window.get()) w->Close();
}
