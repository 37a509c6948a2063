// The player record as it is stored: prefs.json in the data folder, read by the store, the
// record taken from it, and written back; what is written must read back the same.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/services/JsonRecord.h"
#include "engine/services/KeyValueStore.h"
#include "game/race/User.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(fuzz::WorkFolder()) / "data";
    std::error_code ec;
    fs::remove_all(folder, ec);  // a set-aside store from the last input
    fs::create_directories(folder, ec);
    fuzz::WriteInput("data/prefs.json", data, size);
    engine::KeyValueStore::Reload();
    User::ResetForTests();
    const User record = User::instance();
    User::SoftSave();
    User again;
    if (!engine::FromJsonOverwrite(engine::KeyValueStore::GetString(User::STORE_KEY), again) ||
        again.coins != record.coins || again.currentLevel != record.currentLevel)
        fuzz::Violated("the record does not read back as it was written");
    if (!engine::KeyValueStore::Save()) fuzz::Violated("the store could not be saved");
    return 0;
}
