#include "GateEnvelope.h"

#include "Curves.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
void GateEnvelope::prepare() noexcept
{
    record = {};
    record.closed = true;
    record.gain = std::pow (10.0f, -0.3f);
}

bool GateEnvelope::sustainKeepsOpen (float level, const GateChunkValues& v) noexcept
{
    // A drum still ringing down smoothly keeps the gate open; a level that stops
    // falling for a moment (something else playing) lets it go.
    if (v.sustainAmount <= 0.0f || record.closed || level <= std::max (0.0f, v.sustainFactor * record.peakSinceTrigger))
        return false;

    if (level >= record.lastLevel - 1.0e-5f)
        ++record.sustainCount;
    else
        record.sustainCount = 0;

    return record.sustainCount < v.sustainSamples;
}

void GateEnvelope::release (float floorGain, const GateChunkValues& v, float drumBandPeakSquared) noexcept
{
    if (! record.closed && record.releaseBlendCounter == 0)
    {
        record.releaseBlendStartGain = std::max (record.gain, 1.0e-6f);
        record.releaseBlendCounter = record.releaseBlendLength = v.releaseBlendSamples;
    }

    auto decayed = floorGain + (record.gain - floorGain) * v.releaseCoefficient;

    // Once the drum's own band has rung out under the close level the gain follows it
    // down, so bleed that keeps sounding is not let through for the whole tail. The
    // tail's own release stays the slowest the gate may close. At the floor already,
    // there is nothing left to follow (and no power to take between hits).
    if (v.followSlope > 0.0f && drumBandPeakSquared < v.closeGainSquared && decayed > floorGain)
    {
        const auto ratio = std::max (drumBandPeakSquared, 1.0e-30f) / v.closeGainSquared;
        const auto following = v.followSlope == 2.0f ? ratio : std::pow (ratio, 0.5f * v.followSlope);
        decayed = std::min (decayed, std::max (following, floorGain));
    }

    if (record.releaseBlendCounter > 0)
    {
        const auto length = record.releaseBlendLength;
        const auto p = std::clamp ((float) (length - record.releaseBlendCounter) / (float) std::max (length, 1), 0.0f, 1.0f);
        record.gain = record.releaseBlendStartGain + (decayed - record.releaseBlendStartGain) * raisedCosine (p);
        --record.releaseBlendCounter;
    }
    else
    {
        record.gain = decayed;
    }

    record.attackCounter = 0;
    record.closed = true;
}

float GateEnvelope::process (bool trigger, float level, float audioLevel, float floorGain, const GateChunkValues& v,
                             float drumBandPeakSquared) noexcept
{
    auto& r = record;
    attackStarted = false;

    if (r.retriggerGuard == 0)
    {
        if (! trigger && (r.closed || level <= v.closeGain))
        {
            if (r.holdCounter > 0)
                --r.holdCounter;
            else if (! sustainKeepsOpen (level, v))
                release (floorGain, v, drumBandPeakSquared);
        }
        else
        {
            if (trigger && r.closed)
            {
                attackStarted = true;
                r.peakSinceTrigger = level;
                r.retriggerGuard = v.retriggerSamples (level, audioLevel);
                r.attackCounter = r.attackLength = v.attackSamples;
                r.attackStartGain = std::max (r.gain, 1.0e-6f);
                r.releaseBlendCounter = r.releaseBlendLength = 0;
                r.sustainCount = 0;
            }

            // The drum modes count the hold from the hit: the drum's own ring has held the
            // gate open meanwhile, so once it has decayed only what is left of the hold runs.
            if (trigger || ! v.holdFromHit)
                r.holdCounter = v.holdSamples;
            else if (r.holdCounter > 0)
                --r.holdCounter;
            r.closed = false;
        }
    }
    else
    {
        r.closed = false;
        if (r.holdCounter > 0)
            --r.holdCounter;
    }

    if (r.retriggerGuard > 0)
        --r.retriggerGuard;
    r.lastLevel = level;

    if (! r.closed && r.attackCounter > 0)
    {
        const auto p = (float) (r.attackLength - r.attackCounter) / (float) std::max (r.attackLength, 1);
        r.gain = r.attackStartGain + (1.0f - r.attackStartGain) * raisedCosine (p);
        if (--r.attackCounter == 0)
            r.gain = 1.0f;
    }

    return r.gain;
}
} // namespace zolv::dsp
