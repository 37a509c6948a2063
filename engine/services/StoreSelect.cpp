// Picks where the store lives: the page's local storage when there is one, else the file.
#include "engine/services/StoreBackend.h"

namespace engine::store_backend {
namespace {
bool UsePage() {
#ifdef __EMSCRIPTEN__
    static const bool present = page::Present();
    return present;
#else
    return false;
#endif
}
}  // namespace

Loaded Read() {
    return UsePage() ? page::Read() : file::Read();
}
std::string SetAside() {
    return UsePage() ? page::SetAside() : file::SetAside();
}
bool Write(std::string_view text, std::string& error) {
    return UsePage() ? page::Write(text, error) : file::Write(text, error);
}
std::string Describe() {
    return UsePage() ? page::Describe() : file::Describe();
}
void Forget() {
    UsePage() ? page::Forget() : file::Forget();
}

}  // namespace engine::store_backend
