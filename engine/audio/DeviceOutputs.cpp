#include "engine/audio/detail/DeviceOutputs.h"

namespace engine::detail {
namespace {

// Plain function pointers, zero before any initialiser runs: the device library may install
// its makers from its own static initialiser in any order.
DeviceOutputs& Installed() {
    static DeviceOutputs outputs;
    return outputs;
}

}  // namespace

const DeviceOutputs& InstalledDeviceOutputs() {
    return Installed();
}

DeviceOutputs InstallDeviceOutputs(const DeviceOutputs& outputs) {
    const DeviceOutputs before = Installed();
    Installed() = outputs;
    return before;
}

}  // namespace engine::detail
