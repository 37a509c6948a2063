// The analytics service, local: every event is one JSON line in `analytics.jsonl` in the user
// data folder and one line in the log. Nothing is transmitted; no identifier is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ProgressionStatus { Undefined, Start, Complete, Fail };

struct AnalyticsEvent {
    enum class Kind { Progression, Design };
    Kind kind = Kind::Progression;
    ProgressionStatus status = ProgressionStatus::Undefined;  // progression events
    std::string_view text;                                     // progression text or design name
    float value = 0;                                           // design events
    std::int64_t sequence = 0;                                 // 1, 2, 3 ... per process
    std::string_view line;                                     // exactly what went to the file
};

/// Main thread only. The file is appended to, one complete line per write; the data folder
/// is looked up at each event. Once the file has reached MAX_FILE_BYTES it is renamed to
/// `analytics.1.jsonl` (replacing the one before) and a new file begins, so the folder holds the
/// newest events, at most about twice that, however long the game is played. A file that cannot be written is reported once at error level
/// (until a write succeeds again); the event still reaches the log and Events().
///
/// Events sent before Initialize() are recorded like any other; the first such event also
/// logs a warning, because the game is expected to initialise the service first.
///
/// File lines (the sequence number first, numbers in their shortest exact form):
///   {"seq":1,"event":"progression","status":"start","text":"Level 1"}
///   {"seq":2,"event":"design","name":"CoinPickUp","value":1}
/// Log lines:
///   Analytics: progression start "Level 1"
///   Analytics: design "CoinPickUp" 1
class Analytics {
public:
    /// Idempotent.
    static void Initialize();
    static bool IsInitialized();

    static void ProgressionEvent(ProgressionStatus status, std::string_view text);
    static void DesignEvent(std::string_view name, float value);

    /// What was sent since start-up or ResetForTests(), oldest first: the newest MAX_KEPT_EVENTS
    /// at most (older ones are dropped in halves). The texts stay valid until the next event.
    /// Kept in memory taken once, so an event allocates nothing.
    static const std::vector<AnalyticsEvent>& Events();
    /// Back to the start-up state: not initialised, no events, sequence from 1.
    static void ResetForTests();

    /// "undefined", "start", "complete", "fail".
    static std::string_view StatusName(ProgressionStatus status);

    static constexpr size_t MAX_KEPT_EVENTS = 10000;
    /// Size at which the events file is set aside for a new one.
    static constexpr size_t MAX_FILE_BYTES = size_t{1} << 20;
};

}  // namespace engine
