// Pictures of the waveform display with its threshold handle, as the editor places
// them on its background, fed by a synthetic close-miked kick through the real
// processor: in "Kick" with the detector envelope, in "Basic", and a moment after the
// audio stopped.

#include "tools/gallery/Gallery.h"

#include "processor/ZOLVAPAudioProcessor.h"
#include "widgets/ThresholdThumbSlider.h"
#include "widgets/WaveformDisplay.h"

#include <cmath>

namespace zolv::gallery
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;   // 10 ms: one display frame per block
constexpr int captionHeight = 26;

// The editor's layout: the handle strip at (392, 144, 32, 240), the display at
// (432, 144, 304, 224); the picture shows the editor from (384, 136).
const juce::Rectangle<int> editorArea { 384, 136, 360, 256 };

void setParameter (ZOLVAPAudioProcessor& processor, const char* id, float value)
{
    auto& state = processor.getValueTreeState();
    state.getParameter (id)->setValueNotifyingHost (state.getParameterRange (id).convertTo0to1 (value));
}

/** A kick microphone peaking near -10 dBFS: a pitched-down thump with a click every
    500 ms at varying strength, a snare leaking in about 16 dB lower between the
    kicks, and hi-hat hiss. */
float drumSample (int i, juce::Random& random)
{
    const auto beat = sampleRate * 0.5;
    const auto t = std::fmod ((double) i, beat) / sampleRate;
    const float strengths[] = { 1.0f, 0.55f, 0.85f, 0.4f, 0.95f, 0.7f };
    const auto strength = strengths[(size_t) (i / (int) beat) % 6];

    const auto phase = 2.0 * juce::MathConstants<double>::pi * (50.0 * t + 3.5 * (1.0 - std::exp (-t / 0.03)));
    const auto thump = strength * 0.3 * std::exp (-t / 0.16) * std::sin (phase);
    const auto click = strength * 0.1 * std::exp (-t / 0.002) * (random.nextFloat() * 2.0f - 1.0f);

    const auto snareTime = std::fmod ((double) i + beat * 0.5, beat) / sampleRate;
    const auto snare = 0.05 * std::exp (-snareTime / 0.07) * (random.nextFloat() * 2.0f - 1.0f);
    const auto hats = 0.004 * (random.nextFloat() * 2.0f - 1.0f);
    return (float) (thump + click + snare + hats);
}

struct Setup
{
    float modeIndex;          // 0 "Basic", 1 "Kick"
    double playSeconds;
    double silenceSeconds;    // the transport stopped this long ago
    const char* caption;
};

juce::Image renderDisplay (const Setup& setup)
{
    ZOLVAPAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);   // as a host does before preparing
    processor.prepareToPlay (sampleRate, blockSize);
    processor.editorOpened();
    setParameter (processor, "Threshold", -24.0f);
    setParameter (processor, "Mode", setup.modeIndex);

    juce::Component stage;
    stage.setSize (editorArea.getWidth(), editorArea.getHeight());
    WaveformDisplay display (processor);
    ThresholdThumbSlider thumb (processor);
    thumb.setBounds (392 - editorArea.getX(), 144 - editorArea.getY(), 32, 240);
    display.setBounds (432 - editorArea.getX(), 144 - editorArea.getY(), 304, 224);
    stage.addAndMakeVisible (thumb);
    stage.addAndMakeVisible (display);

    juce::Random random (11);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double nowMs = 1000.0;
    const auto playBlocks = (int) (setup.playSeconds * sampleRate / blockSize);
    const auto silentBlocks = (int) (setup.silenceSeconds * sampleRate / blockSize);

    for (int b = 0; b < playBlocks + silentBlocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = b < playBlocks ? drumSample (b * blockSize + i, random) : 0.0f;
            block.setSample (0, i, x);
            block.setSample (1, i, x);
        }

        // A stopped transport sends no blocks at all.
        if (b < playBlocks)
            processor.processBlock (block, midi);

        nowMs += 1000.0 * blockSize / sampleRate;
        display.updateFrame (nowMs, true);
    }

    processor.editorClosed();

    auto image = blankImage (editorArea.getWidth(), editorArea.getHeight() + captionHeight);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF1E1A1B));
    g.drawImageAt (editorBackdrop (editorArea), 0, 0);
    g.drawImageAt (stage.createComponentSnapshot (stage.getLocalBounds(), true, 1.0f), 0, 0);
    drawCaption (g, setup.caption, { 0, editorArea.getHeight(), editorArea.getWidth(), captionHeight });
    return image;
}
} // namespace

juce::Image renderWaveformKick()
{
    return renderDisplay ({ 1.0f, 6.0, 0.0, "Kick, threshold -24 dB: input and detector envelope" });
}

juce::Image renderWaveformBasic()
{
    return renderDisplay ({ 0.0f, 6.0, 0.0, "Basic, threshold -24 dB: input only" });
}

juce::Image renderWaveformStopped()
{
    return renderDisplay ({ 1.0f, 6.0, 1.5, "Kick, 1.5 s after the audio stopped" });
}

} // namespace zolv::gallery
