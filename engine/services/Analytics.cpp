#include "engine/services/Analytics.h"

#include "engine/core/Log.h"
#include "engine/services/DataFolder.h"
#include "engine/services/JsonText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

constexpr const char* FILE_NAME = "analytics.jsonl";
constexpr size_t MAX_KEPT_EVENTS = 10000;

struct State {
    bool initialized = false;
    bool warnedEarly = false;
    bool writeFailing = false;
    std::int64_t nextSequence = 1;
    std::vector<AnalyticsEvent> events;
    // Reused for every event, so sending one allocates only what is kept of it.
    std::string folder, path, line, logLine;
};

State& S() {
    static State state;
    return state;
}

// One write() of a whole line to a file opened for appending, so lines never interleave.
// `text` is the line with its newline.
bool AppendLine(const std::string& text, std::string& error) {
    State& state = S();
    std::string& folder = state.folder;
    if (!DataFolder::Ensure(folder)) {
        error = "no data folder";
        return false;
    }
    std::string& path = state.path;
    path = folder;
    if (path.back() != '/') path += '/';
    path += FILE_NAME;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    ssize_t written = ::write(fd, text.data(), text.size());
    int code = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
        error = path + ": " + (written < 0 ? std::strerror(code) : "short write");
        return false;
    }
    return true;
}

void Send(AnalyticsEvent& event, std::string_view logLine) {
    State& state = S();
    if (!state.initialized && !state.warnedEarly) {
        state.warnedEarly = true;
        Log::Warning("Analytics: event sent before Initialize(); recorded anyway");
    }
    event.sequence = state.nextSequence++;

    std::string& line = state.line;
    line = "{\"seq\":";
    AppendJsonInteger(line, event.sequence);
    if (event.kind == AnalyticsEvent::Kind::Progression) {
        line += ",\"event\":\"progression\",\"status\":";
        AppendJsonString(line, Analytics::StatusName(event.status));
        line += ",\"text\":";
        AppendJsonString(line, event.text);
    } else {
        line += ",\"event\":\"design\",\"name\":";
        AppendJsonString(line, event.text);
        line += ",\"value\":";
        AppendJsonNumber(line, event.value);
    }
    line += "}\n";

    Log::Info(logLine);
    std::string error;
    if (AppendLine(line, error)) {
        state.writeFailing = false;
    } else if (!state.writeFailing) {
        state.writeFailing = true;
        Log::Error("Analytics: cannot record events: " + error);
    }
    event.line.assign(line, 0, line.size() - 1);
    if (state.events.size() >= MAX_KEPT_EVENTS) state.events.erase(state.events.begin());
    state.events.push_back(std::move(event));
}

}  // namespace

std::string_view Analytics::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
        case ProgressionStatus::Undefined: break;
    }
    return "undefined";
}

void Analytics::Initialize() {
    if (S().initialized) return;
    S().initialized = true;
    Log::Info("Analytics: initialized (local events file)");
}

bool Analytics::IsInitialized() { return S().initialized; }

void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view text) {
    AnalyticsEvent event;
    event.kind = AnalyticsEvent::Kind::Progression;
    event.status = status;
    event.text = text;
    std::string& logLine = S().logLine;
    logLine = "Analytics: progression ";
    logLine += StatusName(status);
    logLine += ' ';
    AppendJsonString(logLine, text);
    Send(event, logLine);
}

void Analytics::DesignEvent(std::string_view name, float value) {
    AnalyticsEvent event;
    event.kind = AnalyticsEvent::Kind::Design;
    event.text = name;
    event.value = value;
    std::string& logLine = S().logLine;
    logLine = "Analytics: design ";
    AppendJsonString(logLine, name);
    logLine += ' ';
    AppendJsonNumber(logLine, value);
    Send(event, logLine);
}

const std::vector<AnalyticsEvent>& Analytics::Events() { return S().events; }

void Analytics::ResetForTests() { S() = State{}; }

}  // namespace engine
