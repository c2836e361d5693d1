#include "DebleedStage.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
void DebleedStage::prepare (double sampleRate, float initialCutHz)
{
    firTable.build (sampleRate);
    for (auto& split : splits)
        split.prepare (sampleRate);
    gain.prepare (sampleRate);
    compressor.prepare (sampleRate);

    cut.reset ((int) std::floor (0.03 * sampleRate));
    cut.setCurrentAndTargetValue (initialCutHz);
    firIndex = -1;
    cutInUse = -1.0f;
    applyCut (initialCutHz);
}

void DebleedStage::reset() noexcept
{
    for (auto& split : splits)
        split.reset();
    gain.reset();
    compressor.reset();
}

void DebleedStage::beginChunk (const DebleedChunkValues& v, int numSamples) noexcept
{
    cut.setTargetValue (v.cutHz);
    cut.skip (numSamples);
    applyCut (cut.getCurrentValue());
}

void DebleedStage::applyCut (float cutHz) noexcept
{
    const auto clamped = std::clamp (cutHz, firTable.lowestCut(), firTable.highestCut());
    if (clamped != cutInUse)
    {
        cutInUse = clamped;
        for (auto& split : splits)
            split.setCutoff (clamped);
    }

    // Only a pointer (and its reference count) changes on the audio thread.
    const auto index = firTable.indexFor (clamped);
    if (index != firIndex)
    {
        firIndex = index;
        for (auto& split : splits)
            split.setFirCoefficients (firTable.sharedEntry (index));
    }
}
} // namespace zolv::dsp
