#pragma once

#include "GateMode.h"

namespace zolv
{
/** How a "Tail" time divides into the fully-open hold and the exponential
    release time constant, both in milliseconds. */
struct TailSplit
{
    float holdMs = 0.0f;    // fully open after the level falls below the close level
    float releaseMs = 0.0f; // time constant of the exponential release toward the floor
};

/** t is the tail in ms (callers pass max("Tail", 5)). */
TailSplit splitTail (float t, GateMode mode) noexcept;
} // namespace zolv
