#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zolv::tools
{
/** What a render did, on the input's timeline: every buffer has the input's length. */
struct GatePlotData
{
    const juce::AudioBuffer<float>& input;
    const juce::AudioBuffer<float>& output;
    const juce::AudioBuffer<float>& gateGain; // mono, linear gain (1 = open)
    double sampleRate = 48000.0;
    std::vector<int> hitSamples;   // accepted openings, as input sample indices
    juce::StringArray settingLines; // written top-left, one line each
};

/** Where the parts of a plot of a given size go; tests read the lanes back from it. */
struct GatePlotLayout
{
    juce::Rectangle<int> header;
    juce::Rectangle<int> inputLane;
    juce::Rectangle<int> outputLane;
    juce::Rectangle<int> hitLane;
    juce::Rectangle<int> gainLane;
    juce::Rectangle<int> timeAxis;
};

GatePlotLayout gatePlotLayout (int width, int height);

/** The bottom of the gain lane's dB scale: the lowest gain in the trace rounded down
    to a 12 dB step, kept between -96 and -12 dB so that a -120 dB floor does not
    squash the part of the curve worth reading. */
float gainScaleFloorDb (const juce::AudioBuffer<float>& gateGain);

/** Draws input and output waveforms, the gate gain in dB and the accepted hits on one
    time axis. Each pixel column shows the minimum and maximum of the samples it
    covers, so the cost is one pass over the audio whatever the image size. */
juce::Image drawGatePlot (const GatePlotData& data, int width, int height);
} // namespace zolv::tools
