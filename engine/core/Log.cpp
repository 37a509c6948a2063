#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
constexpr size_t MAX_LINES = 100000;
std::vector<LogLine>& Sink() {
    static std::vector<LogLine> lines;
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
    auto& sink = Sink();
    if (sink.size() >= MAX_LINES) sink.erase(sink.begin(), sink.begin() + MAX_LINES / 2);
    sink.push_back({level, std::string(text)});
    if (Echo()) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
}

const std::vector<LogLine>& Log::Lines() { return Sink(); }
void Log::Clear() { Sink().clear(); }
void Log::SetEcho(bool echo) { Echo() = echo; }

bool Log::Contains(std::string_view text) {
    for (auto& l : Sink())
        if (l.text == text) return true;
    return false;
}

bool Log::Contains(LogLevel level, std::string_view text) {
    for (auto& l : Sink())
        if (l.level == level && l.text == text) return true;
    return false;
}

}  // namespace engine
