/*
 * Carries display records from the audio thread to the editor through a ring that exists only
 * while the feed is open. For each chunk the audio thread calls beginChunk, fills the staging it
 * gets, and calls endChunk, which copies the staged records into the ring in one push. The editor
 * drains the ring from the other end. Opening publishes the buffers through an atomic pointer;
 * closing withdraws that pointer and then waits for a running chunk before it frees them.
 */
#include "DisplayFeed.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

namespace zolv
{
namespace
{
constexpr size_t ringBytes = sizeof (DisplaySample) * (size_t) DisplayRing::capacity;

#if defined(__linux__)
// Pages of their own, faulted in here (not on the audio thread's first writes) and
// handed back to the system when the ring goes, which a heap block of this size may not be.
DisplaySample* allocateRing()
{
    // MAP_POPULATE maps the pages during this call, and anonymous memory starts as zero, so no
    // separate clearing is needed.
    auto* memory = ::mmap (nullptr, ringBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<DisplaySample*> (memory);   // zeroed, page aligned
}

void freeRing (DisplaySample* buffer) noexcept
{
    ::munmap (buffer, ringBytes);
}
#else
constexpr std::align_val_t ringAlignment { 32 };

DisplaySample* allocateRing()
{
    auto* buffer = static_cast<DisplaySample*> (::operator new (ringBytes, ringAlignment));
    std::memset (static_cast<void*> (buffer), 0, ringBytes);
    return buffer;
}

void freeRing (DisplaySample* buffer) noexcept
{
    ::operator delete (static_cast<void*> (buffer), ringAlignment);
}
#endif
} // namespace

DisplayRing::DisplayRing()
    : buffer (allocateRing())
{
}

DisplayRing::~DisplayRing()
{
    freeRing (buffer);
}

int DisplayRing::used (int write, int read) noexcept
{
    // The difference goes negative once the writer has wrapped and the reader has not: write 5 and
    // read 1,439,998 give -1,439,993, plus capacity makes 7 records.
    const auto n = write - read;
    return n < 0 ? n + capacity : n;
}

int DisplayRing::push (const DisplaySample* records, int numRecords) noexcept
{
    if (numRecords <= 0)
        return 0;

    if (numRecords > capacity)
    {
        records += numRecords - capacity;
        numRecords = capacity;
    }

    // The producer is the sole writer of writeIndex, so a relaxed load is enough. The acquire on
    // readIndex pairs with the reader's release: slots counted as free have been copied out before
    // they are overwritten.
    const auto write = writeIndex.load (std::memory_order_relaxed);
    // Equal indices mean empty, so one slot is held back; filling it would make a full ring look
    // empty.
    const auto free = capacity - 1 - used (write, readIndex.load (std::memory_order_acquire));
    if (free == 0)
        return 0;

    // With 100 slots free and 256 records offered, the first 156 are skipped and the newest 100
    // are stored.
    if (numRecords > free)
    {
        records += numRecords - free;
        numRecords = free;
    }

    // Copies in two parts when the block crosses the end. With write at 1,439,990 and 25 records,
    // 10 go to the end, 15 to the start, and the new index is 15.
    const auto first = std::min (numRecords, capacity - write);
    std::memcpy (static_cast<void*> (buffer + write), records, sizeof (DisplaySample) * (size_t) first);
    if (numRecords > first)
        std::memcpy (static_cast<void*> (buffer), records + first, sizeof (DisplaySample) * (size_t) (numRecords - first));

    // Released after the copies, so a reader that sees the new index also sees the records behind
    // it.
    writeIndex.store ((write + numRecords) % capacity, std::memory_order_release);
    return numRecords;
}

int DisplayRing::getNumReady() const noexcept
{
    return used (writeIndex.load (std::memory_order_acquire), readIndex.load (std::memory_order_relaxed));
}

int DisplayRing::read (DisplaySample* destination, int maxRecords) noexcept
{
    const auto read = readIndex.load (std::memory_order_relaxed);
    // A negative maxRecords counts as 0, which keeps the bounds of the clamp in order.
    const auto n = std::clamp (used (writeIndex.load (std::memory_order_acquire), read), 0, std::max (maxRecords, 0));
    if (n == 0)
        return 0;

    const auto first = std::min (n, capacity - read);
    std::memcpy (destination, buffer + read, sizeof (DisplaySample) * (size_t) first);
    if (n > first)
        std::memcpy (destination + first, buffer, sizeof (DisplaySample) * (size_t) (n - first));

    // Stored after the copy: from here on the producer may overwrite these slots.
    readIndex.store ((read + n) % capacity, std::memory_order_release);
    return n;
}

int DisplayRing::discard (int maxRecords) noexcept
{
    const auto read = readIndex.load (std::memory_order_relaxed);
    const auto n = std::clamp (used (writeIndex.load (std::memory_order_acquire), read), 0, std::max (maxRecords, 0));
    readIndex.store ((read + n) % capacity, std::memory_order_release);
    return n;
}
} // namespace zolv

namespace zolv::dsp
{
void DisplayStaging::prepare (int chunkCapacity)
{
    // Reserves without changing the size; capture sets the size later, inside this capacity.
    records.reserve ((size_t) std::max (chunkCapacity, 0));
    count = 0;
    capturing = carriesEnvelope = false;
}

void DisplayStaging::capture (const float* input0, int numSamples, GateMode mode) noexcept
{
    count = std::max (numSamples, 0);
    // Never shrinks; within the prepared capacity this does not allocate.
    if (records.size() < (size_t) count)
        records.resize ((size_t) count);

    const auto flags = (std::uint8_t) (isDrumMode (mode) ? DisplaySample::hasInput | DisplaySample::hasEnvelope
                                                         : DisplaySample::hasInput);
    for (int i = 0; i < count; ++i)
        records[(size_t) i] = { input0 != nullptr ? input0[i] : 0.0f, 0.0f, flags };

    capturing = true;
    carriesEnvelope = isDrumMode (mode);
}

void DisplayStaging::pushTo (DisplayRing& ring) noexcept
{
    if (capturing)
        ring.push (records.data(), count);

    // With the flags down, setEnvelope does nothing until the next capture.
    count = 0;
    capturing = carriesEnvelope = false;
}
} // namespace zolv::dsp

namespace zolv
{
DisplayFeed::~DisplayFeed()
{
    close();
}

void DisplayFeed::open (int chunkCapacity)
{
    if (buffers != nullptr)
        return;

    auto made = std::make_unique<Buffers>();
    made->staging.prepare (chunkCapacity);
    // The staging is prepared before this store because the audio thread may use it at once.
    // Moving the unique_ptr afterwards leaves the object at the same address.
    published.store (made.get(), std::memory_order_seq_cst);
    buffers = std::move (made);
}

void DisplayFeed::close() noexcept
{
    if (buffers == nullptr)
        return;

    // Either the audio thread sees the pointer gone, or this sees its chunk in
    // progress and waits it out (both sides use sequentially consistent order).
    published.store (nullptr, std::memory_order_seq_cst);
    while (chunkInProgress.load (std::memory_order_seq_cst))
        std::this_thread::yield();

    buffers.reset();
}

void DisplayFeed::prepare (int chunkCapacity)
{
    if (buffers != nullptr)
        buffers->staging.prepare (chunkCapacity);
}

dsp::DisplayStaging* DisplayFeed::beginChunk() noexcept
{
    // The flag goes up before the pointer is read. In the other order, close could see no chunk
    // running and free the buffers just after this thread had fetched them.
    chunkInProgress.store (true, std::memory_order_seq_cst);
    current = published.load (std::memory_order_seq_cst);

    if (current == nullptr)
    {
        // Nothing is in use, so the flag drops at once and a close need not wait for endChunk.
        chunkInProgress.store (false, std::memory_order_release);
        return nullptr;
    }

    return &current->staging;
}

void DisplayFeed::endChunk() noexcept
{
    if (current != nullptr)
        current->staging.pushTo (current->ring);

    // Cleared before the flag drops, since the buffers may be freed as soon as it does.
    current = nullptr;
    chunkInProgress.store (false, std::memory_order_release);
}
} // namespace zolv
