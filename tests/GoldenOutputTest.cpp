// The whole chain's output for fixed inputs, compared bit for bit with stored references.
// Any change to the DSP that moves an output sample shows up here; a change that is
// meant to move them rewrites the references in the same commit, saying why:
//
//     ZOLV_UPDATE_GOLDEN=1 ./build/zolv-tests --gtest_filter='GoldenOutput.*'
//
// rewrites tests/data/golden/*.txt and prints, for every case that changed, how far its
// level and its sampled values moved.

#include "ProcessorTestSupport.h"

#include "tools/common/DrumTrack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

using namespace zolv::test;
using namespace zolv::tools;

namespace
{
constexpr int blockSize = 512;
// Used both for picking the values and in the file's header line. parseLine accepts a different
// number, so older references still load.
constexpr int sampledValues = 16;

/** What is stored of one rendered case: a hash of every output bit, the level and a few
    values spread over the output (to tell how far a changed case moved). */
struct Fingerprint
{
    std::uint64_t hash = 0;
    // A finite floor for silence, where log10 (0) would give minus infinity.
    double rmsDb = -200.0;
    std::vector<float> samples;

    // The hash alone decides equality. The level is stored rounded to six digits, so a value read
    // back need not equal the freshly computed one.
    bool operator== (const Fingerprint& other) const { return hash == other.hash; }
};

// Hashes channel after channel, so swapping two differing channels changes the result. Needs at
// least one channel and one sample, because the sampled values are read without a check;
// checkInput asserts that its source is not empty.
Fingerprint fingerprintOf (const juce::AudioBuffer<float>& audio)
{
    Fingerprint print;
    std::uint64_t hash = 1469598103934665603ull; // 64-bit FNV-1a over the float bit patterns
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto value = audio.getSample (channel, i);
            std::uint32_t bits;
            // Copying the bits avoids any rounding or type punning, and tells 0.0 from -0.0, which
            // compare equal as floats.
            std::memcpy (&bits, &value, sizeof bits);
            // Shifting takes the lowest byte first whatever the machine's byte order: 1.0f is
            // 0x3f800000 and feeds 00, 00, 80, 3f. The multiplication is meant to wrap at 64 bits.
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
            sum += (double) value * value;
        }

    const auto count = std::max (1, audio.getNumChannels() * audio.getNumSamples());
    print.hash = hash;
    // The mean square is a power, hence 10 and not 20: a constant 0.5 has a mean square of 0.25,
    // which gives -6.02 dB.
    print.rmsDb = sum > 0.0 ? 10.0 * std::log10 (sum / count) : -200.0;
    // Reads the middle of each of 16 equal slices of channel 0. With 24000 samples a slice is 1500
    // long, so the indices run from 750 to 23250 and stay inside the buffer.
    for (int k = 0; k < sampledValues; ++k)
        print.samples.push_back (audio.getSample (0, (int) ((k + 0.5) * audio.getNumSamples() / sampledValues)));
    return print;
}

// Writes the line that parseLine reads back. The key must not contain spaces, since the first
// space ends it there.
std::string formatLine (const std::string& key, const Fingerprint& print)
{
    std::ostringstream line;
    line << key << ' ' << std::hex << print.hash << std::dec << ' ' << std::setprecision (6) << print.rmsDb;
    // Nine significant digits are enough to restore a float exactly.
    line << std::setprecision (9);
    for (const auto value : print.samples)
        line << ' ' << value;
    return line.str();
}

// Returns false if the key, hash or level is missing. Values are appended, so print must arrive
// with no samples in it.
bool parseLine (const std::string& text, std::string& key, Fingerprint& print)
{
    std::istringstream line (text);
    if (! (line >> key >> std::hex >> print.hash >> std::dec >> print.rmsDb))
        return false;
    float value;
    // Stops at the end of the line or at the first thing that is not a number; having few or no
    // values is no error.
    while (line >> value)
        print.samples.push_back (value);
    return true;
}

juce::File referenceFile (const juce::String& input)
{
    return juce::File (ZOLV_TEST_DATA_DIR).getChildFile ("golden").getChildFile (input + ".txt");
}

// A missing file gives an empty map: an update then reports each case as new, and a normal run
// fails each one for want of a reference.
std::map<std::string, Fingerprint> readReferences (const juce::File& file)
{
    std::map<std::string, Fingerprint> references;
    std::ifstream stream (file.getFullPathName().toStdString());
    std::string text;
    while (std::getline (stream, text))
    {
        std::string key;
        Fingerprint print;
        // Skips blank lines, the # header and lines that do not parse. If a key occurs twice, the
        // later line wins.
        if (! text.empty() && text[0] != '#' && parseLine (text, key, print))
            references[key] = print;
    }
    return references;
}

// Unset or exactly "0" means compare; any other value, even an empty one, means rewrite.
bool updating()
{
    const auto* flag = std::getenv ("ZOLV_UPDATE_GOLDEN");
    return flag != nullptr && std::strcmp (flag, "0") != 0;
}

//==============================================================================
// The inputs: real kit tracks with bleed, noise bursts and silence, each a few seconds.

juce::AudioBuffer<float> toChannels (const juce::AudioBuffer<float>& mono, int numChannels)
{
    juce::AudioBuffer<float> audio (numChannels, mono.getNumSamples());
    for (int channel = 0; channel < numChannels; ++channel)
        audio.copyFrom (channel, 0, mono, 0, 0, mono.getNumSamples());
    // The second channel differs a little, as two microphones would.
    if (numChannels > 1)
        audio.applyGain (1, 0, audio.getNumSamples(), 0.8f);
    return audio;
}

/** A snare microphone: snare on two and four with ghost notes, kick and hi-hat bleed. */
std::vector<DrumHit> snareMicPattern()
{
    std::vector<DrumHit> hits;
    for (int bar = 0; bar < 2; ++bar)
    {
        // A bar lasts 2 s, so a beat is 0.5 s at 120 BPM: the offsets 0.5 and 1.5 are beats two
        // and four, and the ghost note at 1.25 falls halfway between beats three and four.
        const auto t0 = 0.3 + bar * 2.0;
        hits.push_back ({ "Snare", Velocity::hard, t0 + 0.5, -3.0f, 0.0, true });
        hits.push_back ({ "Snare", Velocity::softest, t0 + 1.25, -3.0f, 0.0, true });
        hits.push_back ({ "Snare", Velocity::hardest, t0 + 1.5, -3.0f, 0.0, true });
        hits.push_back ({ "Kick", Velocity::hard, t0, -17.0f, 0.0014, false });
        hits.push_back ({ "Kick", Velocity::medium, t0 + 1.0, -17.0f, 0.0014, false });
        hits.push_back ({ "Tom1", Velocity::hard, t0 + 1.75, -15.0f, 0.0012, false });
        for (int eighth = 0; eighth < 8; ++eighth)
            hits.push_back ({ "HatClosed", eighth % 2 == 0 ? Velocity::medium : Velocity::soft, t0 + eighth * 0.25, -12.0f, 0.0009, false });
    }
    return hits;
}

// Returns an empty buffer if the track cannot be built, which checkInput turns into a "no input"
// failure.
juce::AudioBuffer<float> kitTrack (const std::vector<DrumHit>& hits, double sampleRate, int numChannels)
{
    DrumKit kit (defaultKitFolder(), sampleRate);
    DrumTrack track;
    if (! buildDrumTrack (kit, hits, 1, 4.2, track).wasOk())
        return {};
    return toChannels (track.audio, numChannels);
}

juce::AudioBuffer<float> noiseBursts (double sampleRate, int numChannels)
{
    // Bursts of decaying noise at falling levels, with quiet noise between them.
    const auto length = (int) (2.5 * sampleRate);
    juce::AudioBuffer<float> mono (1, length);
    // The fixed seed repeats the same noise on each run, without which no bit-exact reference
    // could hold.
    juce::Random random (4711);
    for (int i = 0; i < length; ++i)
    {
        // At 48 kHz a period is 14880 samples, so the 120000 samples hold eight full bursts and
        // the start of a ninth.
        const auto period = (int) (0.31 * sampleRate);
        const auto burst = i / period;
        const auto age = (double) (i % period) / sampleRate;
        // Peaks step through -3, -9, -15, -21, -27 and -33 dB, then start again at -3. Each burst
        // decays with a 40 ms time constant, so by the end of its 310 ms even the loudest has sunk
        // below the constant 0.0005 (about -66 dB).
        const auto level = std::pow (10.0, (-3.0 - 6.0 * (burst % 6)) / 20.0) * std::exp (-age / 0.04) + 0.0005;
        mono.setSample (0, i, (float) (level * (random.nextFloat() * 2.0 - 1.0)));
    }
    return toChannels (mono, numChannels);
}

juce::AudioBuffer<float> silence (double sampleRate, int numChannels)
{
    juce::AudioBuffer<float> audio (numChannels, (int) (0.5 * sampleRate));
    // A new AudioBuffer does not zero its samples, so this is what makes it silence.
    audio.clear();
    return audio;
}

// Any name not listed here yields silence, so a new input needs its own branch as well as a test.
juce::AudioBuffer<float> makeInput (const juce::String& input, double sampleRate, int numChannels)
{
    if (input == "kick-track")
        return kitTrack (kickMicRockPattern (2, 120.0), sampleRate, numChannels);
    if (input == "snare-track")
        return kitTrack (snareMicPattern(), sampleRate, numChannels);
    if (input == "noise-bursts")
        return noiseBursts (sampleRate, numChannels);
    return silence (sampleRate, numChannels);
}

//==============================================================================
/** Renders every mode x LIVE/MIXING x Debleed 0/50/100, mono and stereo, at 44.1 and
    48 kHz, and compares (or, when updating, rewrites) the input's references. */
void checkInput (const juce::String& input)
{
    const auto file = referenceFile (input);
    // Read before anything is written, so that an update can still report how far each case moved
    // from the old file.
    const auto references = readReferences (file);
    // Being a sorted map, it writes the lines in key order whatever the order of rendering, which
    // keeps the file's diffs small.
    std::map<std::string, Fingerprint> rendered;
    int compared = 0;

    for (const double sampleRate : { 44100.0, 48000.0 })
        for (const int numChannels : { 1, 2 })
        {
            // Built once per rate and channel count and shared by the 24 cases below; an input
            // thus has 96 cases in all.
            const auto source = makeInput (input, sampleRate, numChannels);
            ASSERT_GT (source.getNumSamples(), 0) << input << ": no input";

            for (const int mode : { 0, 1, 2, 3 })
                for (const bool mixing : { false, true })
                    for (const float debleed : { 0.0f, 50.0f, 100.0f })
                    {
                        // A key looks like 48000/stereo/mode2/MIXING/debleed50. Changing its
                        // format orphans the stored references.
                        std::ostringstream key;
                        key << (int) sampleRate << '/' << (numChannels == 1 ? "mono" : "stereo") << '/'
                            << "mode" << mode << '/' << (mixing ? "MIXING" : "LIVE") << "/debleed" << (int) debleed;

                        // A new processor for each case keeps state left by one render out of the
                        // next, so a result does not depend on the order of the loops.
                        ZOLVAPAudioProcessor processor;
                        processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
                        setParameter (processor, "Mode", (float) mode);
                        setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
                        setParameter (processor, "Debleed", debleed);
                        setParameter (processor, "Threshold", -30.0f);
                        processor.prepareToPlay (sampleRate, blockSize);

                        // Processing overwrites its buffer, so each case works on its own copy of
                        // the source.
                        auto audio = source;
                        processInBlocks (processor, audio, blockSize);
                        const auto print = fingerprintOf (audio);
                        rendered[key.str()] = print;

                        const auto found = references.find (key.str());
                        if (updating())
                        {
                            if (found == references.end())
                                std::cout << "[ golden   ] new " << input << ' ' << key.str() << '\n';
                            else if (! (found->second == print))
                            {
                                // Looks only at the sampled values of channel 0, so it can print 0
                                // although the hash changed elsewhere. The shorter list sets the
                                // range, in case the old line holds fewer values.
                                float moved = 0.0f;
                                for (size_t k = 0; k < std::min (print.samples.size(), found->second.samples.size()); ++k)
                                    moved = std::max (moved, std::abs (print.samples[k] - found->second.samples[k]));
                                std::cout << "[ golden   ] changed " << input << ' ' << key.str() << ": level "
                                          << found->second.rmsDb << " -> " << print.rmsDb << " dB, sampled values moved up to "
                                          << moved << '\n';
                            }
                            continue;
                        }

                        // Counted even when the reference is missing, so that the total below is
                        // the number of cases rendered.
                        ++compared;
                        if (found == references.end())
                            ADD_FAILURE() << input << ' ' << key.str() << ": no reference (run with ZOLV_UPDATE_GOLDEN=1)";
                        else
                            EXPECT_TRUE (found->second == print)
                                << input << ' ' << key.str() << ": output changed, level " << found->second.rmsDb
                                << " -> " << print.rmsDb << " dB";
                    }
        }

    // Reached only after all cases have rendered, and the file is replaced as a whole, so keys
    // that are no longer rendered drop out.
    if (updating())
    {
        std::ostringstream text;
        text << "# " << input << ": key, FNV-1a hash of every output bit, level in dB, " << sampledValues
             << " output values spread over channel 0. Rewritten by ZOLV_UPDATE_GOLDEN=1.\n";
        for (const auto& [key, print] : rendered)
            text << formatLine (key, print) << '\n';
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text.str()));
        std::cout << "[ golden   ] wrote " << file.getFullPathName() << '\n';
    }
    else
    {
        // Finds leftover lines: 97 references against 96 rendered cases fail here, though each
        // rendered case matched.
        EXPECT_EQ (compared, (int) references.size()) << "references for cases no longer rendered";
    }
}

class GoldenOutput : public ::testing::Test
{
protected:
    void requireKit()
    {
        if (! defaultKitFolder().isDirectory())
            GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";
    }
};
} // namespace

TEST_F (GoldenOutput, KickTrackWithBleed)
{
    requireKit();
    checkInput ("kick-track");
}

TEST_F (GoldenOutput, SnareTrackWithBleed)
{
    requireKit();
    checkInput ("snare-track");
}

// This input is computed, so it needs no drum samples.
TEST_F (GoldenOutput, NoiseBursts)
{
    checkInput ("noise-bursts");
}

// As long as the output is all zeros, the stored level is the -200 dB floor.
TEST_F (GoldenOutput, Silence)
{
    checkInput ("silence");
}
