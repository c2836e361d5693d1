#pragma once

#include "GateMode.h"

namespace zolv
{
/** How a "Tail" time divides into the fully-open hold (r1) and the exponential
    release time constant (r2), both in milliseconds. */
struct TailSplit
{
    float r1 = 0.0f;
    float r2 = 0.0f;
};

/** t is the tail in ms (callers pass max("Tail", 5)). */
TailSplit splitTail (float t, GateMode mode) noexcept;
} // namespace zolv
