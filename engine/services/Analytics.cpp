/*
 * Records progression and design events in three places: the log, a line of JSON appended to a
 * local file, and a bounded in-memory history. The two public event calls build an event and a
 * readable log line, then hand both to Send, which numbers the event, formats the JSON and stores
 * it. All of this shares one State, whose strings are reused and carry no lock, so calls must not
 * overlap between threads. Initialize only sets a flag and logs; events sent before it are still
 * recorded, with one warning.
 */
#include "engine/services/Analytics.h"

#include "engine/core/Log.h"
#include "engine/core/LogHistory.h"
#include "engine/services/DataFolder.h"
#include "engine/services/JsonText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr const char* FILE_NAME = "analytics.jsonl";
constexpr const char* OLDER_FILE_NAME = "analytics.1.jsonl";
// Room for the kept events' texts: ten thousand events of about a hundred characters.
constexpr size_t KEPT_TEXT_BYTES = size_t{1} << 20;

struct State {
    bool initialized = false;
    bool warnedEarly = false;
    bool writeFailing = false;
    std::int64_t nextSequence = 1;
    LogHistory<AnalyticsEvent, &AnalyticsEvent::text, &AnalyticsEvent::line> events{Analytics::MAX_KEPT_EVENTS,
                                                                                     KEPT_TEXT_BYTES};
    // Reused for every event, so sending one allocates nothing once they have grown.
    std::string folder, path, olderPath, line, logLine;

    // Sequence numbers start at 1 again, while the files on disk and the capacity of the reused
    // strings stay as they are.
    void Reset() {
        initialized = warnedEarly = writeFailing = false;
        nextSequence = 1;
        events.Clear();
    }
};

// Built on first use, so an event sent before Initialize still finds a complete state.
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
    // back() needs a non-empty string, so a successful Ensure must leave a path in folder.
    if (path.back() != '/') path += '/';
    path += FILE_NAME;
    // Opening per event means a file renamed by the previous call is simply created afresh here.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    ssize_t written = ::write(fd, text.data(), text.size());
    // Saved at once, because fstat and close below may overwrite errno before the message is
    // built.
    int code = errno;
    struct stat info {};
    // Measured after the write, so the line that reaches the limit stays in this file, which can
    // exceed MAX_FILE_BYTES by part of that line.
    const bool full = ::fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) >= Analytics::MAX_FILE_BYTES;
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
        error = path + ": " + (written < 0 ? std::strerror(code) : "short write");
        return false;
    }
    if (full) {
        // The newest events are kept: this file becomes the older one, the next event starts anew.
        std::string& older = state.olderPath;
        older = folder;
        if (older.back() != '/') older += '/';
        older += OLDER_FILE_NAME;
        // rename replaces an existing older file, so at most two files remain. On failure the line
        // is already written, yet false is returned so the error gets logged; the file is still
        // full, so the next event tries again.
        if (::rename(path.c_str(), older.c_str()) != 0) {
            error = older + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// logLine may view state.logLine, so this function must not modify that string; the JSON is built
// in state.line instead.
void Send(AnalyticsEvent& event, std::string_view logLine) {
    State& state = S();
    if (!state.initialized && !state.warnedEarly) {
        state.warnedEarly = true;
        Log::Warning("Analytics: event sent before Initialize(); recorded anyway");
    }
    // The number is used up even if the file write fails, so a gap in the file marks events that
    // were not written. A first progression event with status Start and text "intro" gives
    // {"seq":1,"event":"progression","status":"start","text":"intro"}.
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
        // Clearing the flag on success makes each unbroken run of failures log one error, not one
        // per event.
        state.writeFailing = false;
    } else if (!state.writeFailing) {
        state.writeFailing = true;
        Log::Error("Analytics: cannot record events: " + error);
    }
    // Drops the trailing newline. The view points into state.line, which the next event
    // overwrites, so it must be handed to the history before then.
    event.line = std::string_view(line).substr(0, line.size() - 1);
    state.events.Add(event);
}

}  // namespace

std::string_view Analytics::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
        // Leaves the switch for the shared return, which also covers values outside the enum.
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

// Refers to the live history, so later events or a reset change what the caller sees.
const std::vector<AnalyticsEvent>& Analytics::Events() { return S().events.records(); }

void Analytics::ResetForTests() { S().Reset(); }

}  // namespace engine
