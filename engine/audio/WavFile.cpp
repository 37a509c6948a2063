/*
 * Writes a 44-byte WAV header and then the samples, low byte first whatever the byte order of the
 * machine.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/audio/Audio.h"

namespace engine {
namespace {

void Put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& stereo, int sampleRate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(stereo.size() * sizeof(std::int16_t));
    out.write("RIFF", 4);
    // This size leaves out the first 8 bytes of the file: 36 bytes of header remain, then the
    // data.
    Put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 2, 2);  // channels
    Put(out, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second: two channels of 2 bytes make 4 a frame, so 44100 Hz gives 176400.
    Put(out, static_cast<std::uint32_t>(sampleRate) * 4, 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, dataBytes, 4);
    for (float s : stereo) {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFF, 2);
    }
    // Flushing brings out write errors still hidden by buffering.
    return static_cast<bool>(out.flush());
}

}  // namespace engine
