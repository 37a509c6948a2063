// Whether the frame loop stands still: while the window has lost the focus or is hidden
// (minimised), no frame runs and no time passes, so a race does not go on behind the player's
// back. A window that never hears of its focus (no window manager) runs.
#pragma once

namespace engine {

class FramePause {
public:
    void SetFocused(bool focused) { m_unfocused = !focused; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool paused() const { return m_unfocused || m_hidden; }

    /// The real time the next frame is handed: none of the time spent paused counts.
    float FrameTime(float sinceLastFrame) {
        if (paused()) {
            m_wasPaused = true;
            return 0;
        }
        if (m_wasPaused) {
            m_wasPaused = false;
            return 0;  // the first frame back: the pause is over, not a long frame
        }
        return sinceLastFrame;
    }

private:
    bool m_unfocused = false;
    bool m_hidden = false;
    bool m_wasPaused = false;
};

}  // namespace engine
