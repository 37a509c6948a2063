// Picks where the store lives: the page's local storage when there is one, else the file.
#include "engine/services/StoreBackend.h"

namespace engine::store_backend {

#ifdef __EMSCRIPTEN__
namespace {
// Asked once and kept for the whole run, so reads, writes and set-aside copies all use the same
// place. Forget() does not reset this choice.
bool UsePage() {
    static const bool present = page::Present();
    return present;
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
#else
// The page functions are compiled only under Emscripten, so this branch must not refer to them and
// goes straight to the file.
Loaded Read() {
    return file::Read();
}
std::string SetAside() {
    return file::SetAside();
}
bool Write(std::string_view text, std::string& error) {
    return file::Write(text, error);
}
std::string Describe() {
    return file::Describe();
}
void Forget() {
    file::Forget();
}
#endif

}  // namespace engine::store_backend
