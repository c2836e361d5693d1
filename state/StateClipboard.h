#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zolv
{
/** The state clipboard: one per process, shared by every plug-in instance in it, so a
    slot copied in one instance can be pasted into another. It is created on first use
    and lives until the process ends, beyond every editor and processor.

    It holds a slot state block as the slots store it, with the copied slot's preset
    reference and bookkeeping. Whether the block can be pasted is for the pasting
    instance to judge (SlotState::isValidSlotState): only it knows its own parameter
    tree. Any thread; the lock is held only while the fields are copied. */
class StateClipboard
{
public:
    struct Contents
    {
        juce::MemoryBlock state;
        juce::String presetRef;         // trimmed
        bool dirty = false;
        bool hasBaseline = false;
        std::vector<float> baseline;    // one normalised value per tracked parameter
    };

    static StateClipboard& getInstance();

    Contents get() const;
    juce::MemoryBlock getState() const;
    void set (Contents contents);
    /** Back to the empty clipboard of a fresh process. */
    void clear();

private:
    StateClipboard() = default;

    juce::CriticalSection lock;
    Contents contents;

    JUCE_DECLARE_NON_COPYABLE (StateClipboard)
};

} // namespace zolv
