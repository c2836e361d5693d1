#pragma once

#include <algorithm>
#include <cmath>

namespace zolv
{
/** The "Mode" choice: a plain level gate or one of the three drum gates. */
enum class GateMode
{
    basic = 0,
    kick = 1,
    snare = 2,
    toms = 3
};

/** "Mode" arrives as a raw float; the nearest index wins, clamped to the four choices. */
inline GateMode gateModeFromRaw (float raw) noexcept
{
    const auto index = std::isfinite (raw) ? (int) std::lround (raw) : 0;
    return static_cast<GateMode> (std::clamp (index, 0, 3));
}

inline bool isDrumMode (GateMode mode) noexcept { return mode != GateMode::basic; }
} // namespace zolv
