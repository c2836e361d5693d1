#pragma once

#include <cstddef>
#include <string_view>

namespace zolv
{
/** True when the bytes, up to the first NUL or the end, are UTF-8 as the standard
    defines it: no overlong forms, no surrogates, nothing beyond U+10FFFF, no stray
    or missing continuation bytes.

    The framework's strings size a copy by decoding the text but copy it byte by byte,
    so an overlong form (0xC0 0x80 decodes to the terminator) makes them write past
    their buffer. Its own validity check lets such forms through; text from files,
    documents and directory listings is checked here before it becomes a string. */
bool isStrictUtf8 (const char* data, size_t sizeInBytes) noexcept;

inline bool isStrictUtf8 (std::string_view text) noexcept { return isStrictUtf8 (text.data(), text.size()); }
} // namespace zolv
