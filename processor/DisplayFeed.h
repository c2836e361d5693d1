#pragma once

#include "engine/GateMode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace zolv
{
/** What the waveform display receives for one input sample. */
struct DisplaySample
{
    enum Flags : std::uint8_t
    {
        hasInput = 1,      // always set
        hasEnvelope = 2    // the envelope is a detector envelope (drum modes)
    };

    float input = 0.0f;      // channel 0 after the input gain, before any gating
    float envelope = 0.0f;   // the slow detector follower; 0 in "Basic"
    std::uint8_t flags = 0;
};

static_assert (std::is_trivially_copyable_v<DisplaySample>);

/** A lock-free single-producer, single-consumer ring of display records: the audio
    thread pushes after each chunk, the editor drains it. One slot always stays free,
    so a full ring holds capacity - 1 records. A reader that falls behind never blocks
    the writer: what does not fit is dropped, the newest records of a chunk kept. */
class DisplayRing
{
public:
    static constexpr int capacity = 1'440'000;   // 30 s at 48 kHz

    /** Allocates and zeroes the whole buffer. */
    DisplayRing();
    ~DisplayRing();

    DisplayRing (const DisplayRing&) = delete;
    DisplayRing& operator= (const DisplayRing&) = delete;

    /** Producer (audio thread). Keeps at most the last `capacity` records of an
        oversized push; drops the whole push when the ring is full, else the oldest
        records that do not fit. Returns how many were written. */
    int push (const DisplaySample* records, int numRecords) noexcept;

    /** Consumer (editor): records ready to read. */
    int getNumReady() const noexcept;

    /** Consumer: copies up to `maxRecords` of the oldest ready records, oldest first,
        and releases them. Returns how many were copied. */
    int read (DisplaySample* destination, int maxRecords) noexcept;

    /** Consumer: releases up to `maxRecords` of the oldest records unread. */
    int discard (int maxRecords) noexcept;

private:
    static int used (int write, int read) noexcept;

    DisplaySample* buffer = nullptr;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
};
} // namespace zolv

namespace zolv::dsp
{
/** The display records of one chunk, gathered while the chunk is processed and then
    pushed to the ring in one go. */
class DisplayStaging
{
public:
    /** Reserves room for a whole chunk (message thread). */
    void prepare (int chunkCapacity);

    /** Starts a chunk: one record per input sample of channel 0 (the input after its
        gain, before the sidechain stage), without an envelope. A missing channel
        gives silent records. Grows only if the chunk exceeds the prepared capacity. */
    void capture (const float* input0, int numSamples, GateMode mode) noexcept;

    /** The detector envelope of sample i; ignored in "Basic" or without a capture. */
    void setEnvelope (int i, float envelope) noexcept
    {
        if (carriesEnvelope)
            records[(size_t) i].envelope = envelope;
    }

    /** Hands the captured chunk to the ring and forgets it. */
    void pushTo (DisplayRing& ring) noexcept;

    bool isCapturing() const noexcept { return capturing; }
    const DisplaySample* data() const noexcept { return records.data(); }
    int size() const noexcept { return count; }

private:
    std::vector<DisplaySample> records;
    int count = 0;
    bool capturing = false;
    bool carriesEnvelope = false;
};
} // namespace zolv::dsp

namespace zolv
{
/** The display ring and the staging of one chunk, which exist only while a window
    wants them: an instance without a window holds neither, and its audio thread
    does nothing for the display. The message thread makes them when the first
    window opens and frees them when the last one closes; the audio thread finds
    them through one atomic pointer and never allocates or waits for them. */
class DisplayFeed
{
public:
    DisplayFeed() = default;
    ~DisplayFeed();

    DisplayFeed (const DisplayFeed&) = delete;
    DisplayFeed& operator= (const DisplayFeed&) = delete;

    /** Message thread. Makes the ring (if there is none) with room in the staging for
        chunks of chunkCapacity samples; the audio thread publishes from its next chunk. */
    void open (int chunkCapacity);

    /** Message thread. Stops the publishing, waits for a chunk that is being published
        (at most one chunk's processing) and frees the ring and the staging. */
    void close() noexcept;

    /** Message thread, while no chunk runs (prepareToPlay): room for chunks of
        chunkCapacity samples, if the feed is open. */
    void prepare (int chunkCapacity);

    /** The consumer's side of the ring; nullptr while the feed is closed. */
    DisplayRing* getRing() const noexcept { return buffers.get() != nullptr ? &buffers->ring : nullptr; }
    bool isOpen() const noexcept { return buffers != nullptr; }

    /** Audio thread: the staging for this chunk, or nullptr while the feed is closed.
        A non-null result must be followed by endChunk before the chunk ends. */
    dsp::DisplayStaging* beginChunk() noexcept;

    /** Audio thread: pushes the chunk's records to the ring and lets a close go ahead. */
    void endChunk() noexcept;

private:
    struct Buffers
    {
        DisplayRing ring;
        dsp::DisplayStaging staging;
    };

    std::unique_ptr<Buffers> buffers;             // owned by the message thread
    std::atomic<Buffers*> published { nullptr };  // what the audio thread may use
    std::atomic<bool> chunkInProgress { false };
    Buffers* current = nullptr;                   // audio thread, between begin and end
};
} // namespace zolv
