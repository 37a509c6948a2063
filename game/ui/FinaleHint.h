// The finale's prompt: a moment after the player runs into the bonus finale, `label` shows
// `text` in `window` for `showSeconds` of real time (less if the race ends first, the win window
// coming up). Every finale shows it once. Reads the race from the race manager.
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

class FinaleHint : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return UpdateMessage; }
    engine::Ref<Tovra::TovraWindow> window;
    engine::Ref<engine::TextLabel> label;
    std::string text = "Shoot the numbers!";
    /// Real seconds from the start of the finale to the hint (the race's own windows settle).
    float delay = 0.3f;
    float showSeconds = 2.5f;

    bool showing() const { return m_state == State::Showing; }

    static void Reflect(engine::TypeInfo<FinaleHint>& t);

protected:
    void Update() override;

private:
    enum class State { Racing, Waiting, Showing, Done };
    void Hide();

    State m_state = State::Racing;
    float m_at = 0;  // unscaled time of the next step
};
