// The data folder of a run that is not the player's own game: a fresh temporary folder, so a bot's
// win or a replay never lands in the player's record (nor reads it), removed with everything in it
// when the run ends.
#pragma once

#include <string>

class ThrowawayDataFolder {
public:
    ThrowawayDataFolder() = default;
    ThrowawayDataFolder(const ThrowawayDataFolder&) = delete;
    ThrowawayDataFolder& operator=(const ThrowawayDataFolder&) = delete;
    ~ThrowawayDataFolder();

    /// Makes the folder under the system's temporary folder and points GATERUNNER_DATA_DIR at it;
    /// false with a reason when it cannot be made.
    bool Create(std::string& error);
    const std::string& path() const { return m_path; }
    /// Removes the folder now (as the destructor would); nothing is left to remove after it.
    void Remove();

private:
    std::string m_path;
};
