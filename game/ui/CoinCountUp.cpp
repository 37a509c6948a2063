/*
 * Counts a coin total up on a label, with pop sounds limited in rate. CountTo() resets the count
 * and arms it; Update() then waits for the window, derives the number to show from the elapsed
 * time and goes idle at the total. Once counting has begun the window is not checked again.
 */
#include "game/ui/CoinCountUp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/TextLabel.h"
#include "game/audio/SoundManager.h"
#include "game/ui/tovra/TovraWindow.h"

void CoinCountUp::Reflect(engine::TypeInfo<CoinCountUp>& t) {
    t.Field("label", &CoinCountUp::label)
        .Field("window", &CoinCountUp::window)
        .Field("seconds", &CoinCountUp::seconds)
        .Field("maxPops", &CoinCountUp::maxPops);
}

GR_REGISTER_COMPONENT(CoinCountUp);

std::string CoinCountUp::Text(int32_t coins) {
    return "You get " + std::to_string(coins) + (coins == 1 ? " coin" : " coins");
}

void CoinCountUp::CountTo(int32_t coins) {
    m_total = std::max(coins, 0);
    m_shown = 0;
    m_elapsed = 0;
    m_lastPop = -1;
    // A total of 0 has nothing to count: the label shows 0 and Update() stays idle.
    m_state = m_total > 0 ? State::Waiting : State::Idle;
    Write();
}

void CoinCountUp::Write() {
    if (engine::TextLabel* l = label.get()) l->text = Text(m_shown);
}

void CoinCountUp::Update() {
    if (m_state == State::Idle) return;
    if (m_state == State::Waiting) {
        const Tovra::TovraWindow* w = window.get();
        if (w && !w->isOpenedOrOpening()) return;
        m_state = State::Counting;
    }
    // Real time: the count is the same whatever the game's time scale.
    m_elapsed += engine::Time::unscaledDeltaTime();
    // At 0.8 seconds, 7 coins take 0.1 each, 0.7 in all; 40 coins take 0.02 each.
    const float perCoin = std::clamp(seconds, 0.0f, 10.0f) / static_cast<float>(std::max(m_total, 8));
    const float total = perCoin * static_cast<float>(m_total);
    // Negated comparisons also catch NaN, so a zero or NaN duration jumps to the total. Otherwise
    // 0.25 seconds at 0.1 a coin shows floor(2.5) + 1 = 3.
    const int32_t next = !(m_elapsed < total) || !(perCoin > 0)
                             ? m_total
                             : std::min(m_total, static_cast<int32_t>(std::floor(m_elapsed / perCoin)) + 1);
    if (next != m_shown) {
        m_shown = next;
        Write();
        const float gap = maxPops > 0 ? 1.0f / maxPops : 0.0f;
        // The negative start value lets the first number pop at once; later numbers inside the gap
        // change silently.
        if (m_lastPop < 0 || m_elapsed - m_lastPop >= gap) {
            m_lastPop = m_elapsed;
            SoundManager::PlayCue(SoundCue::CoinPop);
        }
    }
    if (m_shown >= m_total) m_state = State::Idle;
}
