// Keyboard keys the game and its debug tools read.
#pragma once

namespace engine {

// Rows of related keys read better than one key a line.
// clang-format off
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Escape, Return, Backspace, Tab, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash,
    Count  // number of keys, not a key
};
// clang-format on

constexpr int KEY_COUNT = static_cast<int>(KeyCode::Count);
/// Enter is the same key as Return.
constexpr KeyCode KEY_ENTER = KeyCode::Return;

}  // namespace engine
