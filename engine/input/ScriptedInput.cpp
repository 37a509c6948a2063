/*
 * Plays queued events back frame by frame: each Poll delivers and removes slot 0, which brings the
 * later slots one frame closer.
 */
#include "engine/input/ScriptedInput.h"

namespace engine {

void ScriptedInput::Queue(const InputEvent& e, int delayFrames) {
    const size_t slot = static_cast<size_t>(delayFrames < 0 ? 0 : delayFrames);
    // On an empty queue, delay 2 creates slots 0 to 2 and leaves the first two empty.
    if (m_frames.size() <= slot) m_frames.resize(slot + 1);
    m_frames[slot].push_back(e);
}

void ScriptedInput::Tap(Vec2 pixel, int holdFrames, int delayFrames) {
    Press(pixel, delayFrames);
    Release(pixel, delayFrames + (holdFrames < 0 ? 0 : holdFrames));
}

bool ScriptedInput::HasPending() const {
    for (auto& f : m_frames)
        if (!f.empty()) return true;
    return false;
}

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
    if (m_frames.empty()) return;
    const std::vector<InputEvent>& frame = m_frames.front();
    out.insert(out.end(), frame.begin(), frame.end());
    if (m_sampled && !frame.empty()) m_sampled(frame);
    // Removed last, because frame refers to this slot.
    m_frames.pop_front();
}

}  // namespace engine
