#pragma once

#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace zolv
{
/** The number of parameters whose values make an A/B slot dirty (`ids::tracked`). */
inline constexpr int numTrackedParameters = (int) ids::tracked.size();

using SlotBaseline = std::array<float, numTrackedParameters>;

/** Slot index: 0 is A, 1 is B; anything below 0 counts as A, anything above 1 as B. */
inline int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }

/** Baselines and dirty flags of the two A/B slots.

    A baseline is the normalised value of each tracked parameter when a preset was
    loaded or the slot reset; the slot is dirty while some live value differs from
    it by its comparison text (whole numbers for the times, frequencies, percentages
    and switches, two decimals for the levels).

    updateDirty() may run on the audio thread (host automation): it neither
    allocates nor locks, reading the parameters' atomic values and writing atomic
    flags. Everything else runs on the message thread. */
class DirtyTracker
{
public:
    using Clock = std::function<juce::uint32()>;

    explicit DirtyTracker (juce::AudioProcessorValueTreeState& parameters);

    bool isDirty (int slot) const noexcept { return slots[(size_t) clampSlot (slot)].dirty.load(); }
    bool hasBaseline (int slot) const noexcept { return slots[(size_t) clampSlot (slot)].hasBaseline.load(); }
    SlotBaseline getBaseline (int slot) const noexcept;

    /** Sets the bookkeeping as given: dirty only together with a baseline; baseline
        entries clamped to 0..1, 0 where no value is given. */
    void setSlotInfo (int slot, bool dirty, bool hasBaseline, const std::vector<float>& values);

    /** The live values become the slot's baseline and the slot is clean; changes within
        the next 200 ms are not counted. */
    void captureBaseline (int slot);

    /** Compares the live values with the slot's baseline and stores the result.
        Returns true when the flag changed. Audio-thread safe. */
    bool updateDirty (int slot) noexcept;

    /** Sets the slot's dirty flag from the values a parameter tree holds (the first
        `PARAM` of each tracked id; missing ones do not count). */
    void setDirtyFromTree (int slot, const juce::ValueTree& tree);

    /** The normalised value of tracked parameter i as a tree holds it, clamped to
        0..1. Where its `PARAM` is missing the entry is the live value: a slot tree never
        holds "Bypass", which follows the live value through every slot change. */
    SlotBaseline normalisedValuesOf (const juce::ValueTree& tree) const;

    /** Ignores changes until `milliseconds` from now; never shortens a running window. */
    void suppressDirtyTracking (juce::uint32 milliseconds) noexcept;
    bool isSuppressed() const noexcept;

    /** While paused (a counter, message thread), changes are not counted at all: the
        slot operations pause tracking while they apply another slot's values. */
    void pause() noexcept { ++pauseCount; }
    void resume() noexcept { --pauseCount; }
    bool isPaused() const noexcept { return pauseCount.load() > 0; }

    /** The millisecond clock; Time::getMillisecondCounter unless replaced (tests). */
    void setClock (Clock newClock) { clock = std::move (newClock); }
    juce::uint32 now() const noexcept { return clock != nullptr ? clock() : juce::Time::getMillisecondCounter(); }

    /** Index of a tracked identifier in `ids::tracked`, or -1. Allocation-free. */
    static int trackedIndexOf (const juce::String& parameterId) noexcept;

    /** The text two values are compared by: the nearest integer (ties to even) for
        "Tail", "Reduction", "Debleed", "Hold", "ScHpfFreq", "ScTransientDesigner",
        "ScLpfFreq", "Mode", "Mixing" and "Bypass"; two decimals otherwise. */
    static juce::String comparisonText (const juce::String& parameterId, float value);

    /** Whether two normalised values of tracked parameter `index` have equal
        comparison texts (equal within 1e-6 when the parameter does not exist).
        Computed without building the texts, so it is safe on the audio thread. */
    bool valuesEqualForDirty (int index, float a, float b) const noexcept;

    /** Nine decimals per entry, joined by ",". */
    static juce::String formatBaseline (const SlotBaseline& baseline);
    /** Tokens split at ",", trimmed, empty ones dropped; entry i is token i read as
        parameter text (anything else reads 0), clamped to 0..1; 0 without a token. */
    static SlotBaseline parseBaseline (const juce::String& text);

private:
    struct Slot
    {
        std::atomic<bool> dirty { false };
        std::atomic<bool> hasBaseline { false };
        std::array<std::atomic<float>, numTrackedParameters> baseline {};
    };

    float liveNormalised (int index) const noexcept;

    std::array<juce::RangedAudioParameter*, numTrackedParameters> tracked {};
    std::array<Slot, 2> slots;
    // The counter wraps every 49.7 days: a time counts as "before the end" only within
    // the longest window ever asked for, so an old end never suppresses again.
    std::atomic<juce::uint32> suppressUntil { 0 };
    std::atomic<juce::uint32> longestSuppression { 0 };
    std::atomic<int> pauseCount { 0 };
    Clock clock;
};
} // namespace zolv
