// The win window's line "You get 7 coins": once the window is up it counts the number from 0 to
// the coins of the run over `seconds` of real time, with a pop sound for each number it shows
// (at most `maxPops` a second, so a big haul does not buzz). Without a window it counts at once.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class TextLabel;
}
namespace Tovra {
class TovraWindow;
}

class CoinCountUp : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return UpdateMessage; }
    engine::Ref<engine::TextLabel> label;
    /// Counting waits until this window is opening or open.
    engine::Ref<Tovra::TovraWindow> window;
    /// Real seconds from 0 to the total (less for a few coins: `seconds / 8` a coin at most).
    float seconds = 0.8f;
    float maxPops = 14;

    /// Shows "You get 0 coins" and counts to `coins` once the window is up.
    void CountTo(int32_t coins);
    int32_t shown() const { return m_shown; }
    bool counting() const { return m_state != State::Idle; }

    /// "You get 1 coin", "You get 7 coins".
    static std::string Text(int32_t coins);

    static void Reflect(engine::TypeInfo<CoinCountUp>& t);

protected:
    void Update() override;

private:
    void Write();
    enum class State { Idle, Waiting, Counting };
    State m_state = State::Idle;
    int32_t m_total = 0;
    int32_t m_shown = 0;
    float m_elapsed = 0;
    float m_lastPop = -1;
};
