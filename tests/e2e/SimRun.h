// Runs the simulator binary as a player or CI would and reads back the JSON summary it prints.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace e2e {

struct SimRun {
    int exitCode = -1;
    nlohmann::json summary;
    std::string errors;  // what it wrote to stderr
};

// Runs the simulator on the shipped assets; the summary is its last stdout line.
inline SimRun RunSim(const std::filesystem::path& dir, const std::string& args) {
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string cmd = "'" + std::string(GR_SIM_BINARY) + "' " + args + " 2>'" + err.string() + "'";
    SimRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::string last, line;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) {
        line += buf.data();
        if (!line.empty() && line.back() == '\n') {
            if (line.size() > 1) last = line;
            line.clear();
        }
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.summary = nlohmann::json::parse(last, nullptr, false);
    std::ifstream in(err);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

}  // namespace e2e
