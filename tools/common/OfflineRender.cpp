/*
 * Runs an audio buffer through a plug-in processor block by block without a host, and provides the
 * parameter and file handling around that. A caller would typically read a file, set parameters
 * from text, render, and write the result. Rendering prepares and releases the processor itself
 * and removes its latency, so the output lines up with the input sample for sample. Failures of
 * the parameter and file functions come back as messages fit to show a user.
 */
#include "OfflineRender.h"

#include "state/ParameterText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace zolv::tools
{
RenderResult renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                            double sampleRate, const RenderOptions& options)
{
    // An input with more than two channels is rendered from its first two.
    const auto channels = std::clamp (input.getNumChannels(), 1, 2);
    const auto blockSize = std::max (1, options.blockSize);
    const auto layoutSet = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (layoutSet);
    layout.outputBuses.add (layoutSet);
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    RenderResult result;
    // Read after prepareToPlay, since a processor may set its latency there.
    result.latencySamples = std::max (0, processor.getLatencySamples());

    const auto inputLength = input.getNumSamples();
    // The run is longer than the input by the latency: 1000 samples at a latency of 64 take 1064,
    // and the first 64 that come out are dropped.
    const auto totalLength = inputLength + result.latencySamples;
    result.audio.setSize (channels, inputLength);
    result.audio.clear();
    if (options.gateGainsOfLastBlock)
    {
        result.gateGain.setSize (1, inputLength);
        result.gateGain.clear();
    }

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const auto startTicks = juce::Time::getHighResolutionTicks();
    int lastProgressStep = -1;

    for (int position = 0; position < totalLength; position += blockSize)
    {
        const auto length = std::min (blockSize, totalLength - position);
        // The last block may be shorter. The final argument keeps the allocated memory, so
        // shrinking does not reallocate.
        block.setSize (channels, length, false, false, true);
        block.clear();

        // Input first, then silence that pushes the delayed end of the input out.
        const auto fromInput = std::clamp (inputLength - position, 0, length);
        for (int channel = 0; channel < channels; ++channel)
            if (fromInput > 0)
                block.copyFrom (channel, 0, input, std::min (channel, input.getNumChannels() - 1), position, fromInput);

        processor.processBlock (block, midi);
        if (options.afterBlock)
            options.afterBlock (position, length);

        // Output sample k belongs to input sample k - latency.
        const auto firstKept = std::max (0, result.latencySamples - position);
        // With latency 100 and blocks of 64, the first block has firstKept 100 and kept -36, so
        // nothing is copied. The second, at position 64, skips 36 samples and writes 28 to
        // destination 0; the third continues at 28.
        const auto destination = position + firstKept - result.latencySamples;
        const auto kept = std::min (length - firstKept, inputLength - destination);
        for (int channel = 0; channel < channels && kept > 0; ++channel)
            result.audio.copyFrom (channel, destination, block, channel, firstKept, kept);
        // Fetched after processBlock so that the gains belong to this block. They are shifted by
        // the same offsets as the audio, so gain and audio stay aligned; the pointer must cover
        // the whole block.
        if (options.gateGainsOfLastBlock && kept > 0)
            result.gateGain.copyFrom (0, destination, options.gateGainsOfLastBlock() + firstKept, kept);

        // Whole percent steps, so that small blocks do not call onProgress more than once per
        // percent.
        const auto progressStep = (int) (100.0 * (position + length) / std::max (1, totalLength));
        if (options.onProgress && progressStep != lastProgressStep)
        {
            lastProgressStep = progressStep;
            options.onProgress ((double) (position + length) / std::max (1, totalLength));
        }
    }

    // Covers the whole loop, including the copying and the callbacks, but not prepareToPlay.
    result.processingSeconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    processor.releaseResources();
    return result;
}

namespace
{
    // Matches the ID exactly, including case. Parameters that carry no ID are passed over.
    juce::AudioProcessorParameterWithID* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (withId->paramID == id)
                    return withId;
        return nullptr;
    }

    bool parseSwitch (const juce::String& text, bool& isOn)
    {
        const auto word = text.trim().toLowerCase();
        // The comma expression sets the flag and then returns true. Unrecognised text leaves the
        // flag alone.
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return isOn = true, true;
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return isOn = false, true;
        return false;
    }
} // namespace

// Returns an empty string on success. On an error the message is returned before the parameter is
// touched.
juce::String setParameterFromText (juce::AudioProcessor& processor, const juce::String& parameterId,
                                   const juce::String& text)
{
    auto* parameter = findParameter (processor, parameterId);
    if (parameter == nullptr)
        return "unknown parameter ID \"" + parameterId + "\"";

    float normalised = 0.0f;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        auto index = -1;
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].equalsIgnoreCase (text.trim()))
                index = i;

        // Labels go first, so a number is taken as an index from 0 only if no label matches it.
        // The check for empty text is needed because containsOnly is true for an empty string,
        // which would otherwise select choice 0.
        if (index < 0 && text.trim().containsOnly ("0123456789") && text.trim().isNotEmpty())
            index = text.trim().getIntValue();

        if (index < 0 || index >= choice->choices.size())
            return "\"" + text + "\" is not one of " + choice->choices.joinIntoString (", ") + " for " + parameterId;

        normalised = choice->convertTo0to1 ((float) index);
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        bool isOn = false;
        if (! parseSwitch (text, isOn))
            return "\"" + text + "\" is not on or off for " + parameterId;
        normalised = isOn ? 1.0f : 0.0f;
    }
    else
    {
        // The plug-in reads text that is not a number as 0; on a command line that is
        // surely a typing mistake, so say so rather than render with the minimum.
        if (! zolv::isNumericParameterText (text))
            return "\"" + text + "\" is not a number for " + parameterId;
        // Already normalised to 0..1, unlike the choice index above, which needs converting.
        normalised = parameter->getValueForText (text);
    }

    parameter->setValueNotifyingHost (normalised);
    return {};
}

// The sample rate is written only on success, but the buffer may already be resized and partly
// filled when the data proves damaged.
juce::Result readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": not a WAV, FLAC or AIFF file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": "
                                   + juce::String (reader->numChannels) + " channels (mono or stereo only)");

    // Lengths are held as int from here on. Stopping at half its range leaves room for sums such
    // as input length plus latency in renderOffline.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2 || reader->sampleRate <= 0.0)
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": unsupported length or sample rate");

    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true))
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": the audio data is damaged");

    sampleRate = reader->sampleRate;
    return juce::Result::ok();
}

// Changes nothing on disk, so it can also be called before a long render to fail early. An
// existing file must itself be writable, although writeFloatWav replaces it rather than writing
// into it.
juce::Result checkWritableTarget (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": the folder does not exist");
    if (file.isDirectory())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": it is a folder");
    if (! folder.hasWriteAccess() || (file.existsAsFile() && ! file.hasWriteAccess()))
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": permission denied");
    return juce::Result::ok();
}

// Writes to a temporary file and swaps it in at the end, so a failure while writing leaves an
// existing target as it was.
juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (auto check = checkWritableTarget (file); check.failed())
        return check;

    // Deletes its file when it goes out of scope, which cleans up after the early returns below.
    // It is declared outside the inner block so that the writer is destroyed, and the file closed,
    // before the swap.
    juce::TemporaryFile temporary (file);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

        juce::WavAudioFormat wav;
        // At 32 bits JUCE's WAV writer stores floating-point samples, so values beyond full scale
        // are kept rather than clipped.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        // If no writer was made, the stream still belongs to the unique_ptr, which closes it;
        // releasing it before this check would leak it.
        if (writer == nullptr)
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": unsupported format");
        stream.release(); // the writer owns the stream now

        // The flush is checked as well, so that data still buffered is pushed out before the write
        // counts as successful.
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": the disk refused the data");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": could not replace the file");

    return juce::Result::ok();
}
} // namespace zolv::tools
