#include "StateClipboard.h"

#include <utility>

namespace zolv
{
StateClipboard& StateClipboard::getInstance()
{
    // Built on first use (thread-safe) and destroyed at process exit.
    static StateClipboard clipboard;
    return clipboard;
}

StateClipboard::Contents StateClipboard::get() const
{
    const juce::ScopedLock sl (lock);
    return contents;
}

juce::MemoryBlock StateClipboard::getState() const
{
    const juce::ScopedLock sl (lock);
    return contents.state;
}

void StateClipboard::set (Contents newContents)
{
    newContents.presetRef = newContents.presetRef.trim();
    newContents.dirty = newContents.dirty && newContents.hasBaseline;

    // The old contents are released outside the lock.
    const juce::ScopedLock sl (lock);
    std::swap (contents, newContents);
}

void StateClipboard::clear()
{
    set ({});
}

} // namespace zolv
