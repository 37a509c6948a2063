// Browser storage of the key-value store: one item of the page's local storage.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/services/StoreBackend.h"

// clang-format off
EM_JS(char*, gr_storage_get, (const char* key), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return 0;
        var size = lengthBytesUTF8(value) + 1;
        var text = _malloc(size);
        stringToUTF8(value, text, size);
        return text;
    } catch (e) { return 0; }
});
EM_JS(int, gr_storage_set, (const char* key, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; }
    catch (e) { return 0; }
});
EM_JS(int, gr_storage_has, (const char* key), {
    try { return window.localStorage.getItem(UTF8ToString(key)) !== null ? 1 : 0; } catch (e) { return 0; }
});
EM_JS(void, gr_storage_remove, (const char* key), {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
EM_JS(int, gr_storage_present, (), {
    try { return typeof window !== 'undefined' && !!window.localStorage ? 1 : 0; } catch (e) { return 0; }
});
// clang-format on

namespace engine::store_backend::page {
namespace {
constexpr const char* ITEM = "gaterunner.prefs";

}  // namespace

Loaded Read() {
    Loaded loaded;
    char* text = gr_storage_get(ITEM);
    if (!text) return loaded;
    loaded.found = true;
    loaded.text = text;
    std::free(text);
    return loaded;
}

std::string SetAside() {
    Loaded old = Read();
    // The same names as the file's copies; two bad stores within one second keep both.
    const std::string stamp = std::string(ITEM) + ".corrupt-" + UtcStamp();
    std::string aside = stamp;
    for (int n = 2; gr_storage_has(aside.c_str()); ++n) aside = stamp + "-" + std::to_string(n);
    if (!gr_storage_set(aside.c_str(), old.text.c_str()))
        return "could not keep it aside (local storage is full or disabled), it will be replaced at the next save";
    gr_storage_remove(ITEM);
    return "kept as local storage item " + aside;
}

// One setItem call replaces the item whole, which is the atomicity the store needs.
bool Write(std::string_view text, std::string& error) {
    if (gr_storage_set(ITEM, std::string(text).c_str())) return true;
    error = "local storage refused the write (full or disabled)";
    return false;
}

std::string Describe() {
    return std::string("local storage item ") + ITEM;
}

void Forget() {
}

bool Present() {
    return gr_storage_present() != 0;
}

}  // namespace engine::store_backend::page

#endif
