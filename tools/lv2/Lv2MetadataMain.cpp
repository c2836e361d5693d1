// zolv-lv2-metadata BUNDLE HOST_BYPASS_ID: corrects BUNDLE/dsp.ttl in place (see Lv2Metadata.h).
// Run by the build after JUCE's LV2 helper has written the bundle's Turtle files.

#include "Lv2Metadata.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: zolv-lv2-metadata BUNDLE HOST_BYPASS_ID\n";
        return 2;
    }

    const auto dspTtl = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])).getChildFile ("dsp.ttl");
    if (! dspTtl.existsAsFile())
    {
        std::cerr << "zolv-lv2-metadata: no " << dspTtl.getFullPathName() << "\n";
        return 1;
    }

    const auto fix = zolv::lv2::fixDspTtl (dspTtl.loadFileAsString(), juce::String::fromUTF8 (argv[2]));
    if (fix.error.isNotEmpty())
    {
        std::cerr << "zolv-lv2-metadata: " << dspTtl.getFullPathName() << ": " << fix.error << "\n";
        return 1;
    }

    if (! dspTtl.replaceWithText (fix.text, false, false, "\n"))
    {
        std::cerr << "zolv-lv2-metadata: cannot write " << dspTtl.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
