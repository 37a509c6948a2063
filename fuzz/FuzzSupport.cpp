/*
 * Prepares a fuzzing process and turns broken expectations into aborts. Init must come first:
 * until it has run, Folder() is empty and WriteInput would write outside the temporary folder.
 */
#include "FuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"

namespace fuzz {

namespace {
// First built inside Init, before the exit handler is registered, so that handler runs while the
// string still exists.
std::string& Folder() {
    static std::string folder;
    return folder;
}
}  // namespace

void Init() {
    if (!Folder().empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "gr-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real folder name.
    if (!mkdtemp(pattern.data())) Violated("no temporary folder");
    Folder() = pattern;
    setenv("GATERUNNER_DATA_DIR", (std::filesystem::path(pattern) / "data").c_str(), 1);
    engine::Log::SetEcho(false);
    engine::AssetDatabase::Get().SetRoot(GR_ASSETS_DIR);
    // Removed at exit; a crash leaves it for the one who looks into the crash.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
}

const std::string& WorkFolder() {
    return Folder();
}

std::string WriteInput(std::string_view name, const uint8_t* data, size_t size) {
    const std::string path = (std::filesystem::path(Folder()) / std::string(name)).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Violated("cannot write the input to " + path);
    return path;
}

void Violated(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    // abort skips exit handlers, so the folder and its input survive.
    std::abort();
}

// `errorsBefore` is the error count taken before the load: with 3 before and 5 now, only entries 3
// and 4 are searched.
void ExpectErrorsNaming(const std::string& file, size_t errorsBefore) {
    const auto& errors = engine::AssetDatabase::Get().errors();
    if (errors.size() <= errorsBefore) Violated(file + " was refused without an error");
    bool named = false;
    for (size_t i = errorsBefore; i < errors.size(); ++i)
        named = named || errors[i].find(file) != std::string::npos;
    if (!named) Violated("no error names " + file + ": " + errors[errorsBefore]);
}

}  // namespace fuzz
