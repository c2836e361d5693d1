#include "TailSplit.h"

#include <algorithm>

namespace zolv
{
TailSplit splitTail (float t, GateMode mode) noexcept
{
    TailSplit split;

    // Very short tails keep a fifth open and spend the rest releasing.
    if (t <= 30.0f)
    {
        split.holdMs = std::max (0.2f * t, 1.0f);
        split.releaseMs = std::max (t - split.holdMs, 4.0f);
        return split;
    }

    // Longer tails: kicks release faster than the tail suggests, toms ring longer.
    float b = 1.0f, a = 0.0f;
    if (mode == GateMode::kick)
        b = 0.65f;
    else if (mode == GateMode::toms)
        b = 1.35f, a = 10.0f;

    split.holdMs = std::max (0.52f * t, 5.0f);
    split.releaseMs = std::max (0.52f * (t * b + a), 10.0f) + 15.0f;
    return split;
}
} // namespace zolv
