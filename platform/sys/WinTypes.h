#pragma once
// The integer types of the Windows calls that the stand-ins take the shape of,
// with the widths they have there on every platform: a LONG is 32 bits here as
// well, although a C++ long is 64. Each stand-in brings the names it uses into
// its own namespace (`using win::DWORD;`), so there is one definition of each
// and code written against one stand-in means the same width in another.
// Header-only and free of any library, so that every layer can include it.

#include <cstdint>

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using HRESULT = std::int32_t;
using DWORD_PTR = std::uintptr_t;  // as wide as a pointer

// System error codes that more than one stand-in returns. LONG, as the
// registry calls return them; GetLastError hands the same numbers out as DWORD.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;

}  // namespace win
