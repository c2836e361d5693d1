#include "StrictUtf8.h"

#include <cstdint>

namespace zolv
{
bool isStrictUtf8 (const char* data, size_t sizeInBytes) noexcept
{
    if (data == nullptr)
        return sizeInBytes == 0;

    const auto* bytes = reinterpret_cast<const std::uint8_t*> (data);
    size_t i = 0;
    while (i < sizeInBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The length of the sequence and the range its second byte must lie in; the
        // narrow ranges after 0xE0, 0xED, 0xF0 and 0xF4 shut out overlong forms,
        // surrogates and code points past U+10FFFF.
        size_t length = 0;
        std::uint8_t low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
        else if (lead == 0xe0)                 length = 3, low = 0xa0;
        else if (lead >= 0xe1 && lead <= 0xec) length = 3;
        else if (lead == 0xed)                 length = 3, high = 0x9f;
        else if (lead >= 0xee && lead <= 0xef) length = 3;
        else if (lead == 0xf0)                 length = 4, low = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else if (lead == 0xf4)                 length = 4, high = 0x8f;
        else                                   return false;

        if (sizeInBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }
    return true;
}
} // namespace zolv
