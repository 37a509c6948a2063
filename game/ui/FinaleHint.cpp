/*
 * Shows a timed prompt once per finale, driven by a small state machine that polls the race
 * manager every update. Racing leads to Waiting when the finale begins, then to Showing, then to
 * Done, which holds until a new race is running. The two timed states share m_at as their
 * deadline, set on entry.
 */
#include "game/ui/FinaleHint.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/TextLabel.h"
#include "game/race/GameManager.h"
#include "game/ui/tovra/TovraWindow.h"

void FinaleHint::Reflect(engine::TypeInfo<FinaleHint>& t) {
    t.Field("window", &FinaleHint::window)
        .Field("label", &FinaleHint::label)
        .Field("text", &FinaleHint::text)
        .Field("delay", &FinaleHint::delay)
        .Field("showSeconds", &FinaleHint::showSeconds);
}

GR_REGISTER_COMPONENT(FinaleHint);

namespace {
// Bounds an authored duration to 0..30 seconds; infinity or NaN becomes 0, so a deadline always
// arrives.
float Seconds(float s) {
    return std::isfinite(s) ? std::clamp(s, 0.0f, 30.0f) : 0.0f;
}
}  // namespace

void FinaleHint::Update() {
    const GameManager* gm = GameManager::instance.get();
    const bool racing = gm && gm->player && !gm->raceFinished;
    // The player ran into the finale: the race is decided for it and input still works.
    const bool finale = gm && gm->player && gm->raceFinished && gm->playerProgress >= 1 && gm->inputEnabled();
    const float now = engine::Time::unscaledTime();
    switch (m_state) {
        case State::Racing:
            if (finale) {
                m_state = State::Waiting;
                m_at = now + Seconds(delay);
            }
            return;
        case State::Waiting:
            // The finale ended before the prompt appeared: if a new race already runs, arm for its
            // finale, otherwise wait in Done.
            if (!finale) {
                m_state = racing ? State::Racing : State::Done;
                return;
            }
            if (now < m_at) return;
            if (engine::TextLabel* l = label.get()) l->text = text;
            if (Tovra::TovraWindow* w = window.get()) w->Open();
            m_state = State::Showing;
            // Measured from the frame that opened the window, not from the planned time, so a late
            // frame does not shorten the display.
            m_at = now + Seconds(showSeconds);
            return;
        case State::Showing:
            if (!finale || now >= m_at) Hide();
            return;
        case State::Done:
            // A new race (next level, restart) has a finale of its own.
            if (racing) m_state = State::Racing;
            return;
    }
}

void FinaleHint::Hide() {
    // Done rather than Racing: the finale may still be on, and Racing would start the prompt
    // again.
    m_state = State::Done;
    if (Tovra::TovraWindow* w = window.get()) w->Close();
}
