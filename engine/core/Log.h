// The engine log: one line per message, to stderr and to an in-memory sink tests read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    /// Valid until the next message is logged or the lines are cleared.
    std::string_view text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Everything logged since the last Clear(), oldest first. Kept in memory that is taken once
    /// and then reused, so logging allocates nothing: past its cap (MAX_LINES lines or
    /// MAX_TEXT_BYTES of text) the oldest lines are dropped, the newest always kept whole.
    static const std::vector<LogLine>& Lines();
    static void Clear();
    /// True if some line of the given level (or any level) equals `text`.
    static bool Contains(std::string_view text);
    static bool Contains(LogLevel level, std::string_view text);
    /// Silences stderr output (tests keep the sink only); default: echo to stderr.
    static void SetEcho(bool echo);

    static constexpr size_t MAX_LINES = 16384;
    static constexpr size_t MAX_TEXT_BYTES = size_t{1} << 20;
};

}  // namespace engine
