// Marks memory a free list holds as off limits under AddressSanitizer (no-ops elsewhere), so a
// use after free of a recycled block is still caught.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GR_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GR_POISON(p, n) ((void)(p), (void)(n))
#define GR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
