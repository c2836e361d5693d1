#pragma once

namespace zolv::test
{
/** Counts, on the thread that holds a guard, every heap allocation and release and
    every mutex lock or condition wait. The test binary interposes malloc, free and
    the pthread calls for that; everything else runs untouched. */
struct AudioThreadCounts
{
    long allocations = 0;
    long frees = 0;
    long locks = 0;
    long waits = 0;

    long total() const noexcept { return allocations + frees + locks + waits; }
};

class AudioThreadGuard
{
public:
    AudioThreadGuard() noexcept;
    ~AudioThreadGuard();

    AudioThreadCounts counts() const noexcept;
};
} // namespace zolv::test
