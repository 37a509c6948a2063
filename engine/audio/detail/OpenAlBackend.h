// The OpenAL output: a device (the speakers) or, where OpenAL Soft offers it, a loopback device
// rendered on demand. Only Audio.cpp sees this header; no OpenAL type leaves the .cpp.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/detail/AudioBackend.h"

namespace engine::detail {

/// Opens the named device (empty: the default one); nullptr when there is none. `why` says
/// what failed.
std::unique_ptr<AudioBackend> OpenAlDevice(const std::string& deviceName, std::string& why);
/// A device that plays nothing by itself and renders float stereo at `sampleRate` when asked;
/// nullptr where loopback is not available (the browser).
std::unique_ptr<AudioBackend> OpenAlLoopback(int sampleRate, std::string& why);

}  // namespace engine::detail
