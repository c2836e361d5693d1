#pragma once

#include "engine/ParameterIds.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

namespace zolv
{
/** Which parameters (`ids::all`) hold a value the host set off the plug-in's message
    thread: its automation on the audio thread, or values it hands over from a thread of
    its own. Such a value the plug-in cannot confirm as it changes (the VST3 wrapper tells
    the host of a change at once only on the message thread; otherwise it follows with the
    next block, and JUCE's own host never takes it into the values it shows), and a host
    that gathers the changes made off its message thread delivers them in parameter order
    with the program last: a program it chose before them arrives after them.

    Lock-free and allocation-free: the audio thread notes its automation here. */
class HostHeldValues
{
public:
    /** The values the parameters start from, so that only real changes count. */
    template <typename ValueOf>
    explicit HostHeldValues (ValueOf&& valueOf)
    {
        for (size_t i = 0; i < ids::all.size(); ++i)
            lastValues[i].store (valueOf (ids::all[i]));
    }

    /** A change on the message thread reaches the host as it is made: no longer only the
        host's. Off it, the host's own change is held; the plug-in's own (a program or a
        session it applies) leaves the mark as it was. */
    void noteChange (const juce::String& parameterId, float newValue, bool ownChange) noexcept
    {
        const auto index = indexOf (parameterId);
        if (index < 0 || lastValues[(size_t) index].exchange (newValue) == newValue)
            return;

        if (isMessageThread())
            held[(size_t) index].store (false);
        else if (! ownChange)
            held[(size_t) index].store (true);
    }

    bool isHeld (const juce::String& parameterId) const noexcept
    {
        const auto index = indexOf (parameterId);
        return index >= 0 && held[(size_t) index].load();
    }

    /** A restored session: every value is the plug-in's again, and the host reads them all. */
    void clear() noexcept
    {
        for (auto& flag : held)
            flag.store (false);
    }

    /** Without the framework's lock, which isThisTheMessageThread takes: this runs on the
        audio thread too. */
    static bool isMessageThread() noexcept
    {
        const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
    }

private:
    static int indexOf (const juce::String& parameterId) noexcept
    {
        for (size_t i = 0; i < ids::all.size(); ++i)
            if (parameterId == ids::all[i])
                return (int) i;
        return -1;
    }

    std::array<std::atomic<float>, ids::all.size()> lastValues {};
    std::array<std::atomic<bool>, ids::all.size()> held {};
};
} // namespace zolv
