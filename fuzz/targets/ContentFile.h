// The content targets' common step: the input becomes a file of the given content name and is
// loaded from a database that has forgotten every earlier input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/content/AssetDatabase.h"

namespace fuzz {

inline engine::AssetDatabase& FreshDatabase(const std::string& name, const uint8_t* data, size_t size) {
    Init();
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    db.Clear();
    db.ClearErrors();
    db.MountFile(name, WriteInput("input.json", data, size));
    return db;
}

}  // namespace fuzz
