/*
 * Copies the parameters out of shared atomics into plain values for the block code.
 * RawParameterValues only points at the atomics, so they must outlive it. The static read loads
 * each one once, and code working from the result sees the same settings until it reads again. The
 * loads are separate, so a snapshot taken during a change of several parameters can hold some old
 * and some new values.
 */
#pragma once

#include "GateMode.h"

#include <atomic>

namespace zolv
{
/** The raw atomic value of each parameter, fetched once at construction. */
struct RawParameterValues
{
    std::atomic<float>* in = nullptr;
    std::atomic<float>* out = nullptr;
    std::atomic<float>* threshold = nullptr;
    std::atomic<float>* tail = nullptr;
    std::atomic<float>* reduction = nullptr;
    std::atomic<float>* debleed = nullptr;
    std::atomic<float>* hold = nullptr;
    std::atomic<float>* mode = nullptr;
    std::atomic<float>* mixing = nullptr;
    std::atomic<float>* scHpfFreq = nullptr;
    std::atomic<float>* scLpfFreq = nullptr;
    std::atomic<float>* scTransientDesigner = nullptr;
    std::atomic<float>* bypass = nullptr;
    std::atomic<float>* advancedPanelVisible = nullptr;
};

/** Every parameter as the block code sees it for one chunk: read once, at its start. */
struct ParameterSnapshot
{
    // These initial values are also what read falls back on for a null pointer, except mode, which
    // falls back on raw 0.
    float inDecibels = 0.0f;
    float outDecibels = 0.0f;
    float thresholdDecibels = -24.0f;
    float tailMs = 100.0f;
    float reductionDecibels = -120.0f;
    float debleedPercent = 50.0f;
    float holdMs = 50.0f;
    GateMode mode = GateMode::basic;
    bool mixing = true;
    float scHpfFreq = 10.0f;
    float scLpfFreq = 20000.0f;
    float scTransientDesigner = 100.0f;
    bool bypass = false;
    bool advancedPanelVisible = false;

    static ParameterSnapshot read (const RawParameterValues& raw) noexcept
    {
        // Relaxed order makes each load atomic but orders nothing around it, so other data must
        // not rely on these values as a signal.
        auto value = [] (std::atomic<float>* p, float fallback)
        { return p != nullptr ? p->load (std::memory_order_relaxed) : fallback; };
        // Switches are stored as floats and count as on above 0.5, so exactly 0.5 reads as off.
        auto isOn = [&value] (std::atomic<float>* p, bool fallback)
        { return value (p, fallback ? 1.0f : 0.0f) > 0.5f; };

        ParameterSnapshot s;
        s.inDecibels = value (raw.in, s.inDecibels);
        s.outDecibels = value (raw.out, s.outDecibels);
        s.thresholdDecibels = value (raw.threshold, s.thresholdDecibels);
        s.tailMs = value (raw.tail, s.tailMs);
        s.reductionDecibels = value (raw.reduction, s.reductionDecibels);
        s.debleedPercent = value (raw.debleed, s.debleedPercent);
        s.holdMs = value (raw.hold, s.holdMs);
        s.mode = gateModeFromRaw (value (raw.mode, 0.0f));
        s.mixing = isOn (raw.mixing, s.mixing);
        s.scHpfFreq = value (raw.scHpfFreq, s.scHpfFreq);
        s.scLpfFreq = value (raw.scLpfFreq, s.scLpfFreq);
        s.scTransientDesigner = value (raw.scTransientDesigner, s.scTransientDesigner);
        s.bypass = isOn (raw.bypass, s.bypass);
        s.advancedPanelVisible = isOn (raw.advancedPanelVisible, s.advancedPanelVisible);
        return s;
    }
};
} // namespace zolv
