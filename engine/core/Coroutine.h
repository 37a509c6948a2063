// Selects the coroutine library: <coroutine> on desktop toolchains, <experimental/coroutine> on
// the browser toolchain whose libc++ has only the experimental one.
#pragma once

#if defined(__has_include) && __has_include(<coroutine>) && !defined(GR_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
