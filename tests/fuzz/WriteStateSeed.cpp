// Writes the session document of a fresh processor with a learn profile to the file
// named on the command line: the state target's seed.
#include "FuzzSupport.h"
#include "LearnedProcessor.h"

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    zolv::fuzz::initialiseProcess();
    ZOLVAPAudioProcessor processor;
    const auto block = zolv::fuzz::learnedStateDocument (processor);
    return juce::File (juce::String (argv[1])).replaceWithData (block.getData(), block.getSize()) ? 0 : 1;
}
