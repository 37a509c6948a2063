// Any text, read by the quick content reader and by the general one: whatever the quick reader
// accepts, the general reader must accept too and build the same tree (the same kinds and every
// number to the bit, which the compact dump shows).
#include <string>

#include "FuzzSupport.h"
#include "engine/content/QuickJsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json quick;
    if (!engine::ReadPlainJson(text, quick)) return 0;
    nlohmann::json general;
    try {
        general = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        fuzz::Violated(std::string("the quick reader accepted text the general reader refuses: ") + e.what());
    }
    if (quick.dump() != general.dump()) fuzz::Violated("the readers built different trees: " + quick.dump(-1).substr(0, 200));
    return 0;
}
