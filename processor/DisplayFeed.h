#pragma once

#include "engine/GateMode.h"

#include <atomic>
#include <cstdint>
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
