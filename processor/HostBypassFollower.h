#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace zolv
{
/** The host's bypass switch on LV2, where the host owns it as the "enabled" port and
    JUCE's wrapper writes it to the processor's bypass parameter before every block.
    Handed to the wrapper in place of "Bypass" itself, this follows the port's changes
    only: switching it in the host switches "Bypass", while a port that stays put leaves
    "Bypass" free for the window, automation and sessions (which the wrapper would
    otherwise undo on the next block). It is in no parameter list and never reaches a
    host as a parameter of its own. */
class HostBypassFollower : public juce::AudioProcessorParameter
{
public:
    explicit HostBypassFollower (juce::AudioProcessorParameter& bypassToFollow) : bypass (bypassToFollow) {}

    float getValue() const override { return hostBypassed.load() ? 1.0f : 0.0f; }

    /** From the wrapper, on the audio thread, every block: only a change moves "Bypass". */
    void setValue (float newValue) override
    {
        const auto bypassed = newValue >= 0.5f;
        if (hostBypassed.exchange (bypassed) != bypassed)
            bypass.setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    }

    // A host's "enabled" port starts out on, so the first block changes nothing unless
    // the host has the plug-in bypassed.
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumLength) const override { return juce::String ("Bypass").substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue() >= 0.5f ? 1.0f : 0.0f; }
    bool isBoolean() const override { return true; }
    bool isDiscrete() const override { return true; }
    int getNumSteps() const override { return 2; }

private:
    juce::AudioProcessorParameter& bypass;
    std::atomic<bool> hostBypassed { false };
};
} // namespace zolv
