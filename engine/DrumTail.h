#pragma once

#include "FeatureFrame.h"
#include "GateMode.h"

namespace zolv::dsp
{
/** The level that keeps the gate open once a drum has opened it, read from the drum's
    own band rather than from the whole detector signal: a hi-hat or a snare in the
    kick's microphone reads loud on the detector but hardly moves the kick's 72 Hz band,
    so bleed that sounds while the drum rings down neither holds the gate open nor
    extends its tail.

    At each fresh attack the drum's own hit sets the scale: over its first moments the
    peak of the detector level and the peak of the drum's band are taken, and from then
    on the band's level times their ratio stands for the detector level the drum alone
    would give. The gate then closes once the drum itself has decayed to the close level. */
class DrumTail
{
public:
    /** The band the drum rings in: the kick's body around 72 Hz, the snare's around
        220 Hz, a tom's across both. */
    static float ownBandLevel (GateMode mode, const FeatureFrame& frame) noexcept
    {
        switch (mode)
        {
            case GateMode::kick:  return frame.low;
            case GateMode::snare: return frame.mid;
            case GateMode::toms:  return frame.low > frame.mid ? frame.low : frame.mid;
            case GateMode::basic: break;
        }
        return 0.0f;
    }

    void prepare (double sampleRate) noexcept
    {
        captureLength = (int) (captureSeconds * sampleRate + 0.5);
        reset();
    }

    void reset() noexcept
    {
        captureLeft = 0;
        levelPeak = bandPeak = 0.0f;
        scale = 0.0f;
    }

    /** One sample. freshAttack: the gate starts opening on this sample; slowLevel: the
        detector's slow level e; bandLevel: ownBandLevel of this sample. Returns the
        level that keeps the gate open. */
    float keepOpenLevel (bool freshAttack, float slowLevel, float bandLevel) noexcept
    {
        if (freshAttack)
        {
            captureLeft = captureLength;
            levelPeak = bandPeak = 0.0f;
        }

        if (captureLeft > 0)
        {
            // While the hit builds up the detector level itself holds the gate: the
            // band's filter is still filling.
            --captureLeft;
            levelPeak = slowLevel > levelPeak ? slowLevel : levelPeak;
            bandPeak = bandLevel > bandPeak ? bandLevel : bandPeak;
            scale = bandPeak > 1.0e-9f ? levelPeak / bandPeak : 0.0f;
            return slowLevel;
        }

        const auto projected = bandLevel * scale;
        // The band never holds the gate longer than the whole detector level would.
        return projected < slowLevel ? projected : slowLevel;
    }

private:
    // Long enough for a kick's 72 Hz band to reach its peak.
    static constexpr double captureSeconds = 0.02;
    int captureLength = 1;
    int captureLeft = 0;
    float levelPeak = 0.0f, bandPeak = 0.0f, scale = 0.0f;
};
} // namespace zolv::dsp
