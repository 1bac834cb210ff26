#pragma once
// The small set of integer types the system's records are written in. BOOL is a 32-bit int so
// that flags keep their stored form (any non-zero value is true, as the file may hold).
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Thread messages.
inline constexpr unsigned int WM_USER = 0x0400;
// Posted to the main window after a court message has been applied.
inline constexpr unsigned int WM_ZELTEN_REFRESH = WM_USER + 100;  // 1124
