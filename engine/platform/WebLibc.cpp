// What the browser's C library lacks and the engine uses.
#ifdef __EMSCRIPTEN__

#include <unistd.h>

#include <cstddef>
// After <cstddef>: this header uses size_t without declaring it.
#include <sys/random.h>

// Declared by emscripten's headers but not implemented in its library; getentropy is (it reads
// crypto.getRandomValues in a page and the crypto module under node).
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned /*flags*/) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const size_t chunk = length - done < 256 ? length - done : 256;  // getentropy's limit
        if (getentropy(bytes + done, chunk) != 0) return done ? static_cast<ssize_t>(done) : -1;
        done += chunk;
    }
    return static_cast<ssize_t>(done);
}

#endif
