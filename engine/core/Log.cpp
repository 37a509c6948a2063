/*
 * Stores log lines in one process-wide bounded history and echoes them to stderr unless that is
 * switched off. The level shortcuts go through Write, and the queries read the same history.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/LogHistory.h"

namespace engine {
namespace {
using Lines = LogHistory<LogLine, &LogLine::text>;
Lines& Sink() {
    static Lines lines(Log::MAX_LINES, Log::MAX_TEXT_BYTES);
    return lines;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    // Echoed from the stored copy: `text` may be a line of the history that making room moved.
    text = Sink().Add({level, text}).text;
    if (Echo()) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        // A string_view need not end in a zero byte, so the length is passed as the precision,
        // which printf expects as an int.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
}

const std::vector<LogLine>& Log::Lines() { return Sink().records(); }
void Log::Clear() { Sink().Clear(); }
void Log::SetEcho(bool echo) { Echo() = echo; }

// Lines dropped to make room no longer match, so false can also mean the line was logged too long
// ago.
bool Log::Contains(std::string_view text) {
    for (auto& l : Sink().records())
        if (l.text == text) return true;
    return false;
}

bool Log::Contains(LogLevel level, std::string_view text) {
    for (auto& l : Sink().records())
        if (l.level == level && l.text == text) return true;
    return false;
}

}  // namespace engine
