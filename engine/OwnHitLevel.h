#pragma once

namespace zolv::dsp
{
/** How loud the drum's own hits have been at its microphone: the peak input level of
    each hit the gate opened for, over its first 10 ms. Bleed reaches a close microphone
    well below the drum it is on, so a stroke that rises to within a few dB of the
    drum's own recent hits is that drum, and LIVE can open on its very first samples
    instead of waiting for the instrument score to make up its mind.

    The reference follows louder hits at once and softer ones by a quarter of a dB a
    hit, so a few soft hits (or bleed the score let through) hardly move it, while a
    drummer who plays softer for a while is followed. */
class OwnHitLevel
{
public:
    void prepare (double sampleRate) noexcept
    {
        peakWindow = (int) (peakSeconds * sampleRate + 0.5);
        reset();
    }

    void reset() noexcept
    {
        reference = 0.0f;
        measuring = 0;
        hitPeak = 0.0f;
    }

    /** One sample: attackStarted says the gate began to open for a hit on this
        sample; audioLevel is the undelayed input level. */
    void update (bool attackStarted, float audioLevel) noexcept
    {
        if (attackStarted)
        {
            measuring = peakWindow;
            hitPeak = 0.0f;
        }
        if (measuring <= 0)
            return;

        hitPeak = audioLevel > hitPeak ? audioLevel : hitPeak;
        if (--measuring == 0)
        {
            const auto followed = reference * softerStep;
            reference = hitPeak > followed ? hitPeak : followed;
        }
    }

    /** Whether a level lies within `reach` (a gain below 1) of the recent hits, once
        those hits have been louder than `loudHits`. A drum's own hits sound far above
        the threshold; a reference set near it (by bleed the score let through before
        the drum first played, a count-in on the hi-hat) would open for that bleed. */
    bool isWithinReach (float audioLevel, float reach, float loudHits) const noexcept
    {
        return reference > loudHits && audioLevel > reference * reach;
    }

    float getReference() const noexcept { return reference; }

private:
    static constexpr double peakSeconds = 0.01;
    static constexpr float softerStep = 0.9716f; // -0.25 dB
    int peakWindow = 1;
    int measuring = 0;
    float hitPeak = 0.0f;
    float reference = 0.0f;
};
} // namespace zolv::dsp
