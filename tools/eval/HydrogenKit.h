#pragma once

#include "tools/common/DrumTrack.h"

namespace zolv::eval
{
/** A kit's instruments as its drumkit.xml lists them: each instrument's name and its
    velocity layers (file, velocity range, gain), in the file's order. Instruments
    without a layer are left out. */
juce::Result readHydrogenKit (const juce::File& drumkitXml, tools::DrumKit::InstrumentLayers& instruments);
} // namespace zolv::eval
