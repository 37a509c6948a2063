// A sound held in memory: mono samples in [-1, 1] at a sample rate. Clips are shared and
// immutable once made, so a playing voice keeps its clip alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

using ClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
