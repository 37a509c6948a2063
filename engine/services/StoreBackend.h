// Where KeyValueStore's text lives: a file on desktop and under node, local storage in a page.
// Internal to engine/services.
#pragma once

#include <string>
#include <string_view>

namespace engine::store_backend {

struct Loaded {
    bool found = false;    // something is stored
    bool readable = true;  // it could be read (false: `error` says why)
    std::string text;
    std::string error;
};

/// Reads the stored text; the location is resolved on the first call after Forget().
Loaded Read();
/// Moves the stored text out of the way; returns a message naming where it went.
std::string SetAside();
/// Replaces the stored text atomically.
bool Write(std::string_view text, std::string& error);
/// The location, for messages.
std::string Describe();
/// Resolve the location again on the next call.
void Forget();
/// The current UTC time as YYYYMMDD-HHMMSS, which names a set-aside copy in either place.
std::string UtcStamp();

// The two places, each with the same five operations; the ones above pick between them.
namespace file {
Loaded Read();
std::string SetAside();
bool Write(std::string_view text, std::string& error);
std::string Describe();
void Forget();
}  // namespace file
namespace page {
Loaded Read();
std::string SetAside();
bool Write(std::string_view text, std::string& error);
std::string Describe();
void Forget();
/// The page's local storage can be used (false under node, where the simulator runs).
bool Present();
}  // namespace page

}  // namespace engine::store_backend
