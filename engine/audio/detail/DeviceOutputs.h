// The outputs that play through the system's sound library: the speakers and, where the
// library offers it, its loopback rendering. They live in a library of their own
// (engine_audio_device, OpenAL) that only the programs which make sound link; linking it hands
// its makers to the audio core from a static initialiser. A program without it (the simulator,
// the tests that never need a device) loads no sound library at all, and a request for the
// device output runs silent, saying why once, as when there is no device.
// Only Audio.cpp and the device library see this header.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/detail/AudioBackend.h"

namespace engine::detail {

struct DeviceOutputs {
    /// Opens the named device (empty: the default one); nullptr when there is none, with `why`.
    std::unique_ptr<AudioBackend> (*device)(const std::string& deviceName, std::string& why) = nullptr;
    /// A device that plays nothing by itself and renders float stereo at `sampleRate` when
    /// asked; nullptr where loopback is not available (the browser), with `why`.
    std::unique_ptr<AudioBackend> (*loopback)(int sampleRate, std::string& why) = nullptr;
};

/// The makers the program was linked with (both empty without the device library).
const DeviceOutputs& InstalledDeviceOutputs();
/// Installs makers and returns the ones before (the device library at start; tests).
DeviceOutputs InstallDeviceOutputs(const DeviceOutputs& outputs);

}  // namespace engine::detail
