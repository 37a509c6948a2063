// What every fuzz target shares: a quiet log, the shipped assets as the content root, a private
// data folder, and a way to hand the input to loaders that read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

/// Once per process: logging off, assets root, data folder in a fresh temporary folder.
void Init();

/// Writes the input to a file of this process's temporary folder (named `name`) and returns
/// its path; the same name is overwritten by the next input.
std::string WriteInput(std::string_view name, const uint8_t* data, size_t size);

/// The temporary folder of this process.
const std::string& WorkFolder();

/// Stops the run with a message: a property that must hold for any input did not.
[[noreturn]] void Violated(const std::string& what);

/// Content that failed must say why, naming the file: a refusal without a message is a fault.
void ExpectErrorsNaming(const std::string& file, size_t errorsBefore);

}  // namespace fuzz
