/*
 * Builds a synthetic microphone recording of a drum part from kit samples, together with the
 * positions where the target drum starts to sound. A pattern such as kickMicRockPattern lists
 * hits, and buildDrumTrack fetches a sample for each one through DrumKit::load and mixes it in at
 * its delayed position. The kit finds the file either by the naming scheme or through the listed
 * layers, then folds it to mono, resamples it and caches it. The track refers to cached samples by
 * pointer while mixing, so the kit must outlive the call.
 */
#include "DrumTrack.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace zolv::tools
{
juce::String velocityLayerName (Velocity velocity)
{
    switch (velocity)
    {
        case Velocity::softest: return "Softest";
        case Velocity::soft:    return "Soft";
        case Velocity::medium:  return "Med";
        case Velocity::hard:    return "Hard";
        case Velocity::hardest: return "Hardest";
    }
    // Reached only by a value outside the enumerators; it then counts as medium, as in
    // velocityValue.
    return "Med";
}

float velocityValue (Velocity velocity)
{
    switch (velocity)
    {
        case Velocity::softest: return 0.1f;
        case Velocity::soft:    return 0.3f;
        case Velocity::medium:  return 0.5f;
        case Velocity::hard:    return 0.75f;
        case Velocity::hardest: return 0.95f;
    }
    return 0.5f;
}

// The result points into the given vector, so it is valid only while that vector is unchanged. For
// soft (0.3) and layers 0 to 0.2 and 0.5 to 1, neither range holds the value; the distances are
// 0.1 and 0.2, so the first layer is taken.
const KitLayer* pickLayer (const std::vector<KitLayer>& layers, Velocity velocity)
{
    const auto v = velocityValue (velocity);
    const KitLayer* nearest = nullptr;
    // Larger than any distance on the 0..1 scale, so the first layer looked at replaces the null
    // pointer.
    float nearestDistance = 2.0f;
    for (const auto& layer : layers)
    {
        // Both ends belong to the range, so a velocity on a border shared by two layers goes to
        // the one listed first.
        if (v >= layer.minVelocity && v <= layer.maxVelocity)
            return &layer;
        const auto distance = std::min (std::abs (v - layer.minVelocity), std::abs (v - layer.maxVelocity));
        // The strict comparison leaves a tie with the earlier layer.
        if (distance < nearestDistance)
        {
            nearest = &layer;
            nearestDistance = distance;
        }
    }
    return nearest;
}

juce::File defaultKitFolder()
{
    return juce::File ("/usr/share/hydrogen/data/drumkits/GMRockKit");
}

namespace
{
    /** Band-limited resampling with a Blackman-windowed sinc. The kernel is symmetric,
        so output time 0 is input time 0 and hit onsets keep their place; when going
        down in rate its cut-off follows the new Nyquist frequency. */
    juce::AudioBuffer<float> resample (const float* input, int length, double fromRate, double toRate)
    {
        // From 44100 to 48000 Hz the step is 0.91875, so 44100 input samples become 48000 output
        // samples.
        const auto step = fromRate / toRate; // input samples per output sample
        const auto outputLength = (int) std::ceil (length / step);
        juce::AudioBuffer<float> output (1, outputLength);

        constexpr double zeroCrossings = 24.0;
        constexpr int tableResolution = 512; // kernel points per input sample
        // Relative to the input's Nyquist frequency. The factor 0.95 leaves room for the filter's
        // slope: 96000 to 48000 Hz gives 0.475, while going up in rate gives 0.95.
        const auto cutoff = 0.95 * std::min (1.0, toRate / fromRate);
        // A lower cut-off stretches the sinc, so the kernel has to widen to keep its 24 zero
        // crossings: about 25.3 input samples each side at 0.95, 50.5 at 0.475.
        const auto halfWidth = zeroCrossings / cutoff;

        // Only the right half is stored, since the kernel is symmetric. The two spare points stay
        // zero and let the interpolation below read index + 1 without leaving the table.
        std::vector<float> kernel ((size_t) std::ceil (halfWidth * tableResolution) + 2, 0.0f);
        for (size_t i = 0; i < kernel.size(); ++i)
        {
            const auto x = (double) i / tableResolution;
            if (x >= halfWidth)
                break;
            const auto phase = juce::MathConstants<double>::pi * cutoff * x;
            // The limit at zero is 1; dividing there would give NaN.
            const auto sinc = x == 0.0 ? 1.0 : std::sin (phase) / phase;
            const auto u = juce::MathConstants<double>::pi * x / halfWidth;
            const auto window = 0.42 + 0.5 * std::cos (u) + 0.08 * std::cos (2.0 * u);
            // Scaling by the cut-off keeps the gain for low frequencies near 1 whatever the
            // kernel's width.
            kernel[i] = (float) (cutoff * sinc * window);
        }

        auto* destination = output.getWritePointer (0);
        for (int n = 0; n < outputLength; ++n)
        {
            const auto t = n * step;
            // Input before the start and after the end counts as silence, so the sum simply skips
            // it.
            const auto first = std::max (0, (int) std::ceil (t - halfWidth));
            const auto last = std::min (length - 1, (int) std::floor (t + halfWidth));
            double sum = 0.0;
            for (int k = first; k <= last; ++k)
            {
                // Linear interpolation between table points. For output sample 1 at step 0.91875
                // and k = 1, the distance 0.08125 gives position 41.6: index 41, fraction 0.6.
                const auto position = std::abs (t - k) * tableResolution;
                const auto index = std::min ((size_t) position, kernel.size() - 2);
                const auto fraction = (float) (position - (double) index);
                sum += input[k] * (kernel[index] + fraction * (kernel[index + 1] - kernel[index]));
            }
            destination[n] = (float) sum;
        }
        return output;
    }

    // The threshold is relative to the peak, so a layer's gain does not move the onset. A silent
    // or empty sample gives 0.
    int findOnsetOffset (const juce::AudioBuffer<float>& audio)
    {
        const auto peak = audio.getMagnitude (0, 0, audio.getNumSamples());
        const auto* samples = audio.getReadPointer (0);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (samples[i]) >= 0.01f * peak && peak > 0.0f)
                return i;
        return 0;
    }
} // namespace

DrumKit::DrumKit (juce::File kitFolder, double targetSampleRate)
    : folder (std::move (kitFolder)), sampleRate (targetSampleRate)
{
}

// Passing a list engages the optional even when the map is empty, so such a kit has no instruments
// rather than falling back to the file naming scheme.
DrumKit::DrumKit (juce::File kitFolder, double targetSampleRate, InstrumentLayers listed, juce::String installedBy)
    : folder (std::move (kitFolder)), sampleRate (targetSampleRate), instruments (std::move (listed)), package (std::move (installedBy))
{
}

// Looks only at the folder itself; an absent sample file shows up later, in load.
juce::Result DrumKit::checkAvailable() const
{
    if (! folder.isDirectory())
        return juce::Result::fail ("the drum kit " + folder.getFullPathName()
                                   + " is missing; install it with: apt-get install " + package);
    return juce::Result::ok();
}

// Reads no audio. Without a list the medium layer's file stands for the whole instrument; with
// one, a non-empty layer list is enough, and the files are not looked at.
bool DrumKit::hasInstrument (const juce::String& instrument) const
{
    if (instruments.has_value())
    {
        const auto found = instruments->find (instrument);
        return found != instruments->end() && ! found->second.empty();
    }
    return folder.getChildFile (instrument + "-" + velocityLayerName (Velocity::medium) + ".wav").existsAsFile();
}

// On failure the sample pointer is left as the caller set it and nothing is cached, so a later
// call tries again.
juce::Result DrumKit::load (const juce::String& instrument, Velocity velocity, const Sample*& sample)
{
    auto fileName = instrument + "-" + velocityLayerName (velocity) + ".wav";
    auto gain = 1.0f;
    if (instruments.has_value())
    {
        const auto found = instruments->find (instrument);
        const auto* layer = found != instruments->end() ? pickLayer (found->second, velocity) : nullptr;
        if (layer == nullptr)
            return juce::Result::fail ("the kit " + folder.getFileName() + " has no " + instrument);
        fileName = layer->fileName;
        gain = layer->gain;
    }

    // The gain is baked into the cached audio, so it has to be part of the key: one file listed at
    // two gains needs two entries. A gain of 1 leaves the plain file name.
    const auto key = fileName + (gain == 1.0f ? juce::String() : "*" + juce::String (gain));
    // Looked up before the folder is checked, so a cached sample needs no disk access.
    if (auto found = samples.find (key); found != samples.end())
    {
        sample = &found->second;
        return juce::Result::ok();
    }

    if (auto available = checkAvailable(); available.failed())
        return available;

    // The resampling step divides by this rate.
    if (sampleRate <= 0.0)
        return juce::Result::fail ("the kit's sample rate must be positive");

    const auto file = folder.getChildFile (fileName);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return juce::Result::fail ("cannot read the kit sample " + file.getFullPathName());

    const auto length = (int) reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;
    juce::AudioBuffer<float> original (channels, length);
    if (! reader->read (&original, 0, length, 0, true, true))
        return juce::Result::fail ("cannot read the kit sample " + file.getFullPathName());

    // One microphone: fold a stereo sample to mono.
    juce::AudioBuffer<float> mono (1, length);
    mono.copyFrom (0, 0, original, 0, 0, length);
    for (int channel = 1; channel < channels; ++channel)
        mono.addFrom (0, 0, original, channel, 0, length);
    // The average rather than the sum, so a stereo sample with equal sides keeps its level.
    mono.applyGain (1.0f / (float) channels);
    if (gain != 1.0f)
        mono.applyGain (gain);

    Sample loaded;
    loaded.audio = reader->sampleRate == sampleRate
                       ? std::move (mono)
                       : resample (mono.getReadPointer (0), length, reader->sampleRate, sampleRate);
    // Measured after resampling, so the offset counts samples at the kit's rate, as buildDrumTrack
    // expects.
    loaded.onsetOffset = findOnsetOffset (loaded.audio);

    // A std::map does not move its elements when others are added, which keeps pointers from
    // earlier calls valid. A container that relocates its elements would break buildDrumTrack,
    // which holds several at once.
    sample = &(samples[key] = std::move (loaded));
    return juce::Result::ok();
}

// Works in two passes: the first loads the samples and finds the length, the second mixes. The
// track is first written to after the last load, so a failure leaves it as it was.
juce::Result buildDrumTrack (DrumKit& kit, const std::vector<DrumHit>& hits, int numChannels,
                             double lengthSeconds, DrumTrack& track)
{
    if (numChannels < 1)
        return juce::Result::fail ("a drum track needs at least one channel");

    const auto sampleRate = kit.getSampleRate();
    struct Placed
    {
        const DrumKit::Sample* sample;
        int start;
        float gain;
        bool isTarget;
    };
    std::vector<Placed> placed;
    placed.reserve (hits.size());
    int naturalLength = 0;

    for (const auto& hit : hits)
    {
        if (hit.timeSeconds < 0.0 || hit.delaySeconds < 0.0)
            return juce::Result::fail ("a hit of " + hit.instrument + " lies before the start of the track");

        const DrumKit::Sample* sample = nullptr;
        if (auto loaded = kit.load (hit.instrument, hit.velocity, sample); loaded.failed())
            return loaded;

        // Time and delay are added before rounding, so only one rounding error arises: 1.0 s plus
        // 0.0013 s at 48000 Hz is 48062.4, hence sample 48062.
        const auto start = juce::roundToInt ((hit.timeSeconds + hit.delaySeconds) * sampleRate);
        placed.push_back ({ sample, start, juce::Decibels::decibelsToGain (hit.gainDecibels), hit.isTarget });
        naturalLength = std::max (naturalLength, start + sample->audio.getNumSamples());
    }

    // With no hits and no length given, the track is empty.
    const auto length = lengthSeconds > 0.0 ? juce::roundToInt (lengthSeconds * sampleRate) : naturalLength;

    track.sampleRate = sampleRate;
    track.targetOnsets.clear();
    track.audio.setSize (numChannels, length);
    track.audio.clear();

    for (const auto& hit : placed)
    {
        // Zero or negative for a hit that starts at or after the end, which is then skipped; a hit
        // running over the end is cut.
        const auto count = std::min (hit.sample->audio.getNumSamples(), length - hit.start);
        if (count > 0)
            track.audio.addFrom (0, hit.start, hit.sample->audio, 0, 0, count, hit.gain);

        // An onset cut off by the end is not listed, even if the silent beginning of its sample
        // was mixed in.
        const auto onset = hit.start + hit.sample->onsetOffset;
        if (hit.isTarget && onset < length)
            track.targetOnsets.push_back (onset);
    }

    for (int channel = 1; channel < numChannels; ++channel)
        track.audio.copyFrom (channel, 0, track.audio, 0, 0, length);

    // Hits may come in any order, and differing delays or offsets can swap neighbours.
    std::sort (track.targetOnsets.begin(), track.targetOnsets.end());
    return juce::Result::ok();
}

// Repeatability rests on the order of the random draws as well as on the seed: braces evaluate
// left to right, so each hit draws its time before its level. Adding, removing or reordering hits
// changes the timing and level of those that follow.
std::vector<DrumHit> kickMicRockPattern (int bars, double beatsPerMinute)
{
    constexpr double leadInSeconds = 0.5;
    constexpr int stepsPerBar = 8;
    // An eighth note lasts half a beat: about 0.273 s at 110 beats per minute.
    const auto stepSeconds = 60.0 / beatsPerMinute / 2.0;

    // The kick sits a little below full scale; bleed levels follow from the distances
    // (about 45 cm to the snare, 70 cm to the hi-hat) and the kick drum shielding the mic.
    constexpr float kickGain = -3.0f;
    constexpr float snareGain = kickGain - 18.0f;
    constexpr float hatGain = kickGain - 22.0f;
    constexpr double snareDelay = 0.0013;
    constexpr double hatDelay = 0.0020;

    struct Stroke
    {
        int step;
        Velocity velocity;
    };
    using V = Velocity;
    // Steps count eighth notes from 0, so 0 is beat one, 4 is beat three and 7 the last off-beat.
    const std::vector<Stroke> kickFirstBar { { 0, V::hard }, { 4, V::medium }, { 5, V::soft } };
    const std::vector<Stroke> kickSecondBar { { 0, V::hard }, { 3, V::soft }, { 4, V::medium }, { 7, V::softest } };

    // A drummer is never quite on the grid nor quite even; a fixed seed keeps it repeatable.
    juce::Random random (110);
    // Shifts a time by up to 3 ms either way; vary shifts a level by up to 1 dB either way.
    const auto humanise = [&random] (double seconds) { return seconds + (random.nextDouble() - 0.5) * 0.006; };
    const auto vary = [&random] (float decibels) { return decibels + (random.nextFloat() - 0.5f) * 2.0f; };

    std::vector<DrumHit> hits;
    for (int bar = 0; bar < bars; ++bar)
    {
        const auto barStart = leadInSeconds + bar * stepsPerBar * stepSeconds;
        // Clamped because buildDrumTrack refuses negative times.
        const auto timeOf = [&] (int step) { return std::max (0.0, humanise (barStart + step * stepSeconds)); };
        const auto secondOfPair = bar % 2 == 1;

        // The stroke is a copy, so raising its velocity leaves the figure intact for later bars.
        for (auto stroke : secondOfPair ? kickSecondBar : kickFirstBar)
        {
            // Every fourth bar's downbeat is the hardest; the push before three grows in the second half.
            if (stroke.step == 0 && bar % 4 == 0)
                stroke.velocity = V::hardest;
            // Step 3 occurs only in the second figure, so with 8 bars this changes bars 5 and 7,
            // counted from 0.
            if (stroke.step == 3 && bar >= bars / 2)
                stroke.velocity = V::medium;
            hits.push_back ({ "Kick", stroke.velocity, timeOf (stroke.step), vary (kickGain), 0.0, true });
        }

        for (const auto step : { 2, 6 })
        {
            // The snare on beat four is hardest in the last bar of each group of four.
            const auto velocity = step == 6 && bar % 4 == 3 ? V::hardest : V::hard;
            hits.push_back ({ "Snare", velocity, timeOf (step), vary (snareGain), snareDelay, false });
        }
        // A faint extra snare stroke, played only in bars whose kick figure leaves step 3 free.
        if (! secondOfPair)
            hits.push_back ({ "Snare", V::softest, timeOf (3), vary (snareGain), snareDelay, false });

        for (int step = 0; step < stepsPerBar; ++step)
            hits.push_back ({ "HatClosed", step % 2 == 0 ? V::medium : V::soft, timeOf (step), vary (hatGain), hatDelay, false });
    }
    return hits;
}
} // namespace zolv::tools
