#pragma once

#include "EnvelopeFollower.h"
#include "FeatureBands.h"
#include "GateMode.h"

#include <cmath>

namespace zolv::dsp
{
/** How loud the selected drum's own band is at the microphone: the mean square, over
    about 10 ms, of the input's feature band where the drum's body sounds (the kick's
    72 Hz band, the snare's 220 Hz band, the louder of the two for a tom). The other
    drums and the cymbals say little there, so it tells when the drum itself has rung
    out even while bleed keeps the whole signal up. */
class DrumBandPower
{
public:
    void prepare (double sampleRate) noexcept
    {
        coefficient = EnvelopeFollower::coefficientFor (averageSeconds, sampleRate);
        reset();
    }

    void reset() noexcept { power = 0.0f; }

    /** One sample of the input's bands; "Basic" has none and reads silence. */
    void update (const BandSample& inputBands, GateMode mode) noexcept
    {
        float own = 0.0f;
        switch (mode)
        {
            case GateMode::kick:  own = inputBands.low; break;
            case GateMode::snare: own = inputBands.mid; break;
            case GateMode::toms:  own = std::abs (inputBands.low) > std::abs (inputBands.mid) ? inputBands.low : inputBands.mid; break;
            case GateMode::basic: break;
        }
        const auto square = own * own;
        power = square + (power - square) * coefficient;
    }

    /** The squared peak of a sine with this power, so it compares with the peak levels
        the gate's threshold and close level are set in. */
    float peakSquared() const noexcept { return 2.0f * power; }

private:
    static constexpr double averageSeconds = 0.01;
    float coefficient = 0.0f;
    float power = 0.0f;
};
} // namespace zolv::dsp
