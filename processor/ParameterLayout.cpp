/*
 * Declares the plug-in's parameters in three groups, with their ranges, defaults and text
 * conversions, and looks up their live values for later reading. Small helpers build each kind of
 * parameter, so the float ones all share one pair of text functions. Two kinds of uneven range are
 * used: one made of two straight halves that meet at a centre value, and one bent by a skew
 * exponent. The lookup needs a state that was built from this layout, since it finds the values by
 * the same IDs.
 */
#include "ParameterLayout.h"

#include "engine/ParameterIds.h"
#include "state/ParameterText.h"

#include <algorithm>

namespace zolv
{
// Puts the centre value at the middle of the control and runs straight on each side of it. For 5,
// 100, 1000, proportion 0.25 gives 52.5 and 0.75 gives 550. The centre must lie strictly above the
// start, because the inverse divides by their distance.
juce::NormalisableRange<float> makeCentredRange (float start, float centre, float end)
{
    return juce::NormalisableRange<float> (
        start, end,
        [centre] (float rangeStart, float rangeEnd, float proportion)
        {
            const auto p = std::clamp (proportion, 0.0f, 1.0f);
            if (p <= 0.5f)
                return rangeStart + (centre - rangeStart) * 2.0f * p;
            return centre + (rangeEnd - centre) * 2.0f * (p - 0.5f);
        },
        [centre] (float rangeStart, float rangeEnd, float value)
        {
            // Undoes the mapping above: 550 in the range 5, 100, 1000 gives 0.5 + 450 * 0.5 / 900
            // = 0.75. Clamping first keeps the result within 0..1.
            const auto v = std::clamp (value, rangeStart, rangeEnd);
            if (v <= centre)
                return (v - rangeStart) * 0.5f / (centre - rangeStart);
            return 0.5f + (v - centre) * 0.5f / (rangeEnd - centre);
        },
        [] (float rangeStart, float rangeEnd, float value)
        {
            // Snapping just clamps, so these ranges have no step size.
            return std::clamp (value, rangeStart, rangeEnd);
        });
}

namespace
{
    using FloatAttributes = juce::AudioParameterFloatAttributes;

    FloatAttributes textConversions()
    {
        return FloatAttributes()
            .withStringFromValueFunction ([] (float value, int maximumLength) { return formatParameterValue (value, maximumLength); })
            .withValueFromStringFunction ([] (const juce::String& text) { return parseParameterText (text); });
    }

    // Float parameters carry version hint 1, bools and the choice version hint 0.
    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range,
                                                            defaultValue, textConversions());
    }

    std::unique_ptr<juce::AudioParameterBool> boolParameter (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, defaultValue);
    }

    // The skew makes proportion 0.5 land on the centre, as in makeCentredRange, but along one
    // smooth curve instead of two straight lines. The centre must lie strictly between start and
    // end, and values snap to multiples of the interval counted from the start.
    juce::NormalisableRange<float> skewedForCentre (float start, float end, float interval, float centre)
    {
        juce::NormalisableRange<float> range (start, end, interval);
        range.setSkewForCentre (centre);
        return range;
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Group = juce::AudioProcessorParameterGroup;
    using Range = juce::NormalisableRange<float>;

    auto general = std::make_unique<Group> ("general", "General", "/",
        boolParameter (ids::bypass, "Bypass", false),
        floatParameter (ids::in, "In", Range (-24.0f, 24.0f), 0.0f),
        floatParameter (ids::out, "Out", Range (-36.0f, 36.0f), 0.0f));

    // The position of a name in this list is the parameter's value, so reordering the names would
    // change what a stored mode number selects.
    juce::StringArray modeChoices;
    for (auto* name : ids::modeNames)
        modeChoices.add (name);

    auto gate = std::make_unique<Group> ("gate", "Gate", "/",
        floatParameter (ids::threshold, "Threshold", Range (-60.0f, 0.0f), -24.0f),
        floatParameter (ids::tail, "Tail", makeCentredRange (5.0f, 100.0f, 1000.0f), 100.0f),
        floatParameter (ids::reduction, "Reduction", skewedForCentre (-120.0f, 0.0f, 1.0f, -50.0f), -120.0f),
        floatParameter (ids::debleed, "Debleed", makeCentredRange (0.0f, 50.0f, 100.0f), 50.0f),
        floatParameter (ids::hold, "Hold", makeCentredRange (0.0f, 50.0f, 500.0f), 50.0f),
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::mode, 0 }, "Mode", modeChoices, 0));

    // The high-pass range gives its skew directly: with 0.3, proportion 0.5 lies near 207 Hz,
    // which leaves more travel for low frequencies.
    auto advanced = std::make_unique<Group> ("advanced", "Advanced", "/",
        boolParameter (ids::advancedPanelVisible, "Advanced Panel Visible", false),
        boolParameter (ids::mixing, "Mixing", true),
        floatParameter (ids::scHpfFreq, "Sidechain HPF", Range (10.0f, 2000.0f, 1.0f, 0.3f), 10.0f),
        floatParameter (ids::scLpfFreq, "Sidechain LPF", skewedForCentre (20.0f, 20000.0f, 1.0f, 2000.0f), 20000.0f),
        floatParameter (ids::scTransientDesigner, "Sidechain Transient Designer", Range (0.0f, 100.0f), 100.0f));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The order of the groups, and of the parameters inside them, becomes the processor's
    // parameter order.
    layout.add (std::move (general), std::move (gate), std::move (advanced));
    return layout;
}
// Resolves the ID strings once, so later reads need no search. The pointers refer to atomics owned
// by the state and must not be used after it is gone. Switches and the mode arrive as floats too:
// 0 or 1 for a switch, the choice index for the mode.
RawParameterValues rawParameterValuesOf (juce::AudioProcessorValueTreeState& state)
{
    RawParameterValues raw;
    raw.in = state.getRawParameterValue (ids::in);
    raw.out = state.getRawParameterValue (ids::out);
    raw.threshold = state.getRawParameterValue (ids::threshold);
    raw.tail = state.getRawParameterValue (ids::tail);
    raw.reduction = state.getRawParameterValue (ids::reduction);
    raw.debleed = state.getRawParameterValue (ids::debleed);
    raw.hold = state.getRawParameterValue (ids::hold);
    raw.mode = state.getRawParameterValue (ids::mode);
    raw.mixing = state.getRawParameterValue (ids::mixing);
    raw.scHpfFreq = state.getRawParameterValue (ids::scHpfFreq);
    raw.scLpfFreq = state.getRawParameterValue (ids::scLpfFreq);
    raw.scTransientDesigner = state.getRawParameterValue (ids::scTransientDesigner);
    raw.bypass = state.getRawParameterValue (ids::bypass);
    raw.advancedPanelVisible = state.getRawParameterValue (ids::advancedPanelVisible);
    return raw;
}
} // namespace zolv
