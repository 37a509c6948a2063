// A hint for a new player, once: the first time the rival leads a race (its progress ahead of
// the player's by more than `leadThreshold`), `label` shows `text` in `window` until
// `showSeconds` of real time have passed, the player fires, or the race ends.
//
// Once per record: the store holds a mark of its own under STORE_KEY (the player record is not
// touched). The mark is written and flushed before the hint shows, so a hint that could not be
// remembered is not shown (it would come back at every start). Anything under the key counts as
// shown, and so does a store that could not be read at start (a player who has played here
// before and whose record was lost); neither shows the hint. Reads the race from the race
// manager; needs no racer of its own.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class TextLabel;
template <class T>
class TypeInfo;
}  // namespace engine
namespace Tovra {
class TovraWindow;
}

class RivalLeadHint : public engine::Behaviour {
public:
    static constexpr const char* STORE_KEY = "HintRivalLead";
    /// What the mark holds once the hint has shown.
    static constexpr const char* SHOWN = "shown";

    engine::Ref<Tovra::TovraWindow> window;
    engine::Ref<engine::TextLabel> label;
    std::string text = "Shoot near your rival to stop it!";
    /// Progress (0..1 of the lane) by which the rival must be ahead; below 0 counts as 0, not a
    /// number never shows the hint.
    float leadThreshold = 0.02f;
    /// Real seconds the hint stays up unless the player fires first; not a number: none.
    float showSeconds = 4;

    /// The hint is up now.
    bool showing() const { return m_state == State::Showing; }
    /// This record has had its hint (here or before), so it will not show again.
    static bool AlreadyShown();

    static void Reflect(engine::TypeInfo<RivalLeadHint>& t);

protected:
    void Update() override;

private:
    enum class State { Waiting, Showing, Done };
    bool TryShow();
    void Hide();

    State m_state = State::Waiting;
    float m_hideAt = 0;  // unscaled time
    int m_shotsAtShow = 0;
};
