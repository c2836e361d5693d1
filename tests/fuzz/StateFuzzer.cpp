// setStateInformation with arbitrary bytes. Any input must be survived; an input the
// session-document reader rejects must leave getStateInformation byte for byte as it
// was. (An accepted document may change the state, so only survival is checked then.)
#include "FuzzSupport.h"
#include "LearnedProcessor.h"
#include "state/StateDocument.h"

#include <climits>

namespace
{
juce::MemoryBlock stateOf (ZOLVAPAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

struct Fixture
{
    Fixture() : baseline (zolv::fuzz::learnedStateDocument (processor)) {}

    /** Both processors back to the same known state, so every input runs alone. */
    void reset()
    {
        processor.setStateInformation (baseline.getData(), (int) baseline.getSize());
        oracle.setStateInformation (baseline.getData(), (int) baseline.getSize());
    }

    ZOLVAPAudioProcessor processor, oracle;
    juce::MemoryBlock baseline;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    zolv::fuzz::initialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) INT_MAX)
        return -1;

    static auto& fixture = *new Fixture();
    fixture.reset();

    const auto before = stateOf (fixture.processor);
    fixture.processor.setStateInformation (data, (int) size);
    const auto after = stateOf (fixture.processor);

    // The processor drops the reader's verdict, so ask the reader itself, on a
    // processor in the same state.
    const auto accepted = zolv::readStateDocument (fixture.oracle.getSlots(), data, (int) size);

    if (! accepted && before != after)
        zolv::fuzz::fail ("a rejected session document changed the saved state");

    // Whatever was restored must save and restore again.
    if (accepted)
    {
        fixture.processor.setStateInformation (after.getData(), (int) after.getSize());
        if (! zolv::readStateDocument (fixture.oracle.getSlots(), after.getData(), (int) after.getSize()))
            zolv::fuzz::fail ("a saved session document was not accepted on reload");
    }

    return 0;
}
