/*
 * Supplies two players behind factories: one queues nothing, the other walks a recording once,
 * queuing each event just before its frame is stepped.
 */
#include "SimPlayer.h"

#include "engine/platform/HeadlessRunner.h"

namespace {

class IdlePlayer : public SimPlayer {
public:
    void BeforeFrame(engine::HeadlessRunner&, int) override {}
};

class ReplayPlayer : public SimPlayer {
public:
    explicit ReplayPlayer(InputRecording recording) : m_recording(std::move(recording)) {}
    // The cursor never moves back, so events must be sorted by frame and calls must come in rising
    // frame order.
    void BeforeFrame(engine::HeadlessRunner& runner, int frame) override {
        const auto& events = m_recording.events;
        while (m_next < events.size() && events[m_next].frame < frame) ++m_next;  // never for Load()ed files
        // With events at frames 3, 3 and 7, frame 3 queues two and InputPending() stays true until
        // frame 7.
        for (; m_next < events.size() && events[m_next].frame == frame; ++m_next)
            runner.input().Queue(events[m_next].event);
    }
    bool InputPending() const override { return m_next < m_recording.events.size(); }

private:
    InputRecording m_recording;
    size_t m_next = 0;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeIdlePlayer() {
    return std::make_unique<IdlePlayer>();
}

std::unique_ptr<SimPlayer> MakeReplayPlayer(InputRecording recording) {
    return std::make_unique<ReplayPlayer>(std::move(recording));
}
