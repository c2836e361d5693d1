#pragma once

namespace zolv::dsp
{
/** A recognition that lasts a little beyond the sample it was made on, so that a score
    flickering around its level does not switch what depends on it per sample. */
class RecognitionHold
{
public:
    void prepare (int holdSamples) noexcept
    {
        length = holdSamples > 0 ? holdSamples : 1;
        remaining = 0;
    }

    /** Takes this sample's recognition; true while one was made within the hold. */
    bool update (bool recognisedNow) noexcept
    {
        if (recognisedNow)
            remaining = length;
        else if (remaining > 0)
            --remaining;
        return remaining > 0;
    }

private:
    int length = 1;
    int remaining = 0;
};
} // namespace zolv::dsp
