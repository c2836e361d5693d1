/*
 * Checks the path of display records from one processing chunk to a reader: a staging object
 * gathers a chunk's input and envelope and pushes them to a ring, and the ring is then read,
 * discarded or left to fill. The ring tests give each record its running number as input, so a
 * lost, repeated or reordered record shows as a wrong number. They cover a reader that has
 * stopped, a push larger than the ring, the wrap at the end of the buffer and a reader on another
 * thread. The staging tests depend on the order capture, setEnvelope, pushTo.
 */
#include "processor/DisplayFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
constexpr int capacity = DisplayRing::capacity;

/** Records numbered from `first`: the input carries the number, so order shows. */
std::vector<DisplaySample> numbered (int first, int count)
{
    // A float holds whole numbers exactly up to 2^24 = 16,777,216. The largest number used in
    // these tests is 6,143,999, so neighbouring records never round to the same input.
    std::vector<DisplaySample> records ((size_t) count);
    for (int i = 0; i < count; ++i)
        records[(size_t) i] = { (float) (first + i), 0.5f, 3 };
    return records;
}

// Takes out what is ready at the moment of the call. The vector is sized from getNumReady and then
// cut to the count read returns, so a short read leaves no blank records at the end.
std::vector<DisplaySample> drain (DisplayRing& ring)
{
    std::vector<DisplaySample> out ((size_t) ring.getNumReady());
    out.resize ((size_t) ring.read (out.data(), (int) out.size()));
    return out;
}

/** Checks that records [from, from + count) of `got` carry the numbers first, first + 1, ... */
void expectNumbers (const std::vector<DisplaySample>& got, size_t from, int first, int count)
{
    // Mismatches are counted and reported once, because a check per record could print over a
    // million failures. The caller has to make sure that `got` reaches from + count, since the
    // indexing is unchecked; a count of 0 passes.
    int wrong = 0;
    for (int i = 0; i < count; ++i)
        if (got[from + (size_t) i].input != (float) (first + i))
            ++wrong;
    EXPECT_EQ (wrong, 0) << "from " << from << " first " << first;
}
} // namespace

TEST (DisplayRing, StoppedReaderKeepsTheOldestAndLaterChunksAreDroppedWhole)
{
    // 1201 fills the free space exactly (1,439,999 = 1199 x 1201); 512 leaves a chunk
    // that only partly fits and keeps its newest records.
    struct Case { int chunk; int fullChunks; int partial; };
    for (const auto& c : { Case { 1201, 1199, 0 }, Case { 512, 2812, 255 } })
    {
        auto ring = std::make_unique<DisplayRing>();
        int next = 0, written = 0, droppedWhole = 0;
        while (next < 1'600'000)   // well over 30 s at 48 kHz
        {
            const auto chunk = numbered (next, c.chunk);
            const auto n = ring->push (chunk.data(), c.chunk);
            written += n;
            droppedWhole += n == 0 ? 1 : 0;
            // The numbering moves on even when the chunk was dropped, so a gap in what is read
            // later shows exactly which records were lost.
            next += c.chunk;
        }

        EXPECT_EQ (written, capacity - 1) << c.chunk;
        EXPECT_EQ (ring->getNumReady(), capacity - 1);
        EXPECT_GT (droppedWhole, 0);

        const auto got = drain (*ring);
        ASSERT_EQ (got.size(), (size_t) capacity - 1);
        expectNumbers (got, 0, 0, c.chunk * c.fullChunks);
        // For chunks of 512, 2812 whole ones take 1,439,744 places and leave 255. The next chunk
        // ends before 512 x 2813 = 1,440,256, so its newest 255 records start at 1,440,001. For
        // 1201 the count is 0 and nothing is compared.
        expectNumbers (got, (size_t) (c.chunk * c.fullChunks), c.chunk * (c.fullChunks + 1) - c.partial, c.partial);
        EXPECT_EQ (ring->getNumReady(), 0);

        // Once read, new chunks are taken again.
        const auto more = numbered (next, 100);
        EXPECT_EQ (ring->push (more.data(), 100), 100);
        expectNumbers (drain (*ring), 0, next, 100);
    }
}

TEST (DisplayRing, OversizedPushKeepsOnlyItsNewestRecordsThatFit)
{
    auto ring = std::make_unique<DisplayRing>();
    const auto huge = numbered (0, 2'000'000);
    EXPECT_EQ (ring->push (huge.data(), 2'000'000), capacity - 1);

    // The last 1,440,000 are considered; one slot stays free, so the oldest of those goes too.
    const auto got = drain (*ring);
    ASSERT_EQ (got.size(), (size_t) capacity - 1);
    // The first number kept is 2,000,000 - 1,440,000 + 1 = 560,001 and the last is 1,999,999.
    expectNumbers (got, 0, 2'000'000 - capacity + 1, capacity - 1);
}

TEST (DisplayRing, WrapsAroundTheEndOfTheBufferInOrder)
{
    auto ring = std::make_unique<DisplayRing>();
    const auto first = numbered (0, 1'000'000);
    ASSERT_EQ (ring->push (first.data(), 1'000'000), 1'000'000);
    // Ten records, 999,990 to 999,999, stay unread, so the second push has to leave them intact
    // while it wraps.
    EXPECT_EQ (ring->discard (999'990), 999'990);

    // 700,000 records from index 1,000,000: 440,000 up to the end, 260,000 from the start.
    const auto second = numbered (1'000'000, 700'000);
    ASSERT_EQ (ring->push (second.data(), 700'000), 700'000);
    EXPECT_EQ (ring->getNumReady(), 700'010);

    // Read in pieces that straddle the end of the buffer.
    std::vector<DisplaySample> got;
    std::vector<DisplaySample> piece (300'000);
    // The reads return 300,000, 300,000, 100,010 and then 0, which ends the loop. The second one
    // crosses the end of the buffer.
    while (const auto n = ring->read (piece.data(), (int) piece.size()))
        got.insert (got.end(), piece.begin(), piece.begin() + n);

    ASSERT_EQ (got.size(), (size_t) 700'010);
    expectNumbers (got, 0, 999'990, 700'010);
    EXPECT_EQ (ring->read (piece.data(), 10), 0);
    EXPECT_EQ (ring->discard (10), 0);
}

TEST (DisplayRing, ConcurrentReaderSeesWholeRecordsInOrder)
{
    auto ring = std::make_unique<DisplayRing>();
    constexpr int chunks = 3000, chunkSize = 2048;
    std::atomic<bool> done { false };

    std::thread audio ([&] {
        std::vector<DisplaySample> chunk ((size_t) chunkSize);
        for (int c = 0; c < chunks; ++c)
        {
            for (int i = 0; i < chunkSize; ++i)
            {
                const auto n = (float) (c * chunkSize + i);
                chunk[(size_t) i] = { n, -n, 3 };
            }
            // The result is ignored on purpose: when the reader falls behind, the ring may drop
            // records, and the reader's checks allow for that.
            ring->push (chunk.data(), chunkSize);
        }
        done.store (true);
    });

    std::vector<DisplaySample> piece (4096);
    float last = -1.0f;
    int records = 0, outOfOrder = 0, torn = 0;
    for (;;)
    {
        // The flag has to be loaded before the read. If it were loaded after, the writer could
        // push its last chunk between an empty read and the load, and the loop would end with
        // records still waiting.
        const auto finished = done.load();
        const auto n = ring->read (piece.data(), (int) piece.size());
        for (int i = 0; i < n; ++i)
        {
            const auto& r = piece[(size_t) i];
            // Numbers only have to rise, not follow one another, because dropped records leave
            // gaps. Starting `last` at -1 lets record 0 pass.
            outOfOrder += r.input > last ? 0 : 1;
            // The writer stores n and -n in the same record, so a record mixed from two writes
            // breaks this match.
            torn += (r.envelope == -r.input && r.flags == 3) ? 0 : 1;
            last = r.input;
        }
        records += n;
        if (finished && n == 0)
            break;
    }
    audio.join();

    // Without this, a reader that got nothing would pass the two checks below.
    EXPECT_GT (records, 0);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (torn, 0);
}

//==============================================================================
TEST (DisplayFeed, StagedChunkCarriesTheInputAndTheEnvelopeOfTheDrumModes)
{
    struct Case { GateMode mode; bool withInput; std::uint8_t flags; bool envelope; };
    // In basic mode the envelope is expected to stay 0 and the flags to be 1, although setEnvelope
    // is called there too. The toms case passes a null input, which has to come out as zeros while
    // the envelope is still carried.
    const Case cases[] = { { GateMode::basic, true, 1, false }, { GateMode::kick, true, 3, true },
                           { GateMode::snare, true, 3, true }, { GateMode::toms, false, 3, true } };

    for (const auto& c : cases)
    {
        auto ring = std::make_unique<DisplayRing>();
        DisplayStaging staging;
        staging.prepare (32768);

        const std::vector<float> input { 0.25f, -0.5f, 0.75f, -1.0f };
        staging.capture (c.withInput ? input.data() : nullptr, 4, c.mode);
        for (int i = 0; i < 4; ++i)
            staging.setEnvelope (i, 0.1f * (float) (i + 1));
        staging.pushTo (*ring);

        const auto got = drain (*ring);
        ASSERT_EQ (got.size(), (size_t) 4);
        for (int i = 0; i < 4; ++i)
        {
            const auto& r = got[(size_t) i];
            EXPECT_EQ (r.input, c.withInput ? input[(size_t) i] : 0.0f) << (int) c.mode << " " << i;
            EXPECT_EQ (r.envelope, c.envelope ? 0.1f * (float) (i + 1) : 0.0f) << (int) c.mode << " " << i;
            EXPECT_EQ (r.flags, c.flags) << (int) c.mode;
        }
    }
}

TEST (DisplayFeed, NothingReachesTheRingWithoutACapturedChunk)
{
    auto ring = std::make_unique<DisplayRing>();
    DisplayStaging staging;
    staging.prepare (32768);

    // A chunk with no editor open is never captured; a captured one is pushed once.
    staging.setEnvelope (0, 1.0f);
    staging.pushTo (*ring);
    EXPECT_EQ (ring->getNumReady(), 0);

    const std::vector<float> input (600, 0.5f);
    staging.capture (input.data(), 600, GateMode::kick);
    staging.pushTo (*ring);
    // The second push has no new capture behind it and must add nothing, so the count stays at 600
    // instead of 1200.
    staging.pushTo (*ring);
    EXPECT_EQ (ring->getNumReady(), 600);

    // A shorter chunk after a longer one hands over only its own records.
    staging.capture (input.data(), 10, GateMode::basic);
    staging.pushTo (*ring);
    EXPECT_EQ (ring->getNumReady(), 610);
}
