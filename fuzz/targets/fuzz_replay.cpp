// A replay file for --player replay:FILE. Refused with a reason naming the file, or read; what
// is read is written again and must read back the same.
#include <filesystem>

#include "FuzzSupport.h"
#include "InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string file = fuzz::WriteInput("replay.json", data, size);
    InputRecording recording;
    std::string error;
    if (!InputRecording::Load(file, recording, error)) {
        if (error.find(file) == std::string::npos)
            fuzz::Violated("refused without naming the file: " + error);
        return 0;
    }
    const std::string copy = (std::filesystem::path(fuzz::WorkFolder()) / "replay-copy.json").string();
    if (!recording.Save(copy, error)) {
        // Paths that are not UTF-8 cannot be stored; everything else can.
        if (error.find("UTF-8") == std::string::npos)
            fuzz::Violated("a read recording could not be written: " + error);
        return 0;
    }
    InputRecording again;
    if (!InputRecording::Load(copy, again, error))
        fuzz::Violated("a written recording does not read: " + error);
    if (again.events.size() != recording.events.size() || again.frames != recording.frames ||
        again.dt != recording.dt)
        fuzz::Violated("a written recording reads back differently");
    return 0;
}
