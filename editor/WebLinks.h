#pragma once

namespace zolv::links
{
/** The pages the info panel opens in the default browser. */
inline constexpr const char* manual = "https://velgar.example/zolv/manual";
inline constexpr const char* website = "https://velgar.example";
} // namespace zolv::links
