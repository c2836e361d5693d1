#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace zolv::tools
{
/** The velocity layers every instrument of the kit is sampled at, softest first. */
enum class Velocity
{
    softest,
    soft,
    medium,
    hard,
    hardest
};

/** The file name suffix of a layer: "Softest", "Soft", "Med", "Hard" or "Hardest". */
juce::String velocityLayerName (Velocity velocity);

/** A velocity on the 0..1 scale kits list their layers by. The values fall inside
    the matching layer of every GMRockKit instrument, whose five layers split the
    scale unevenly, so that a kit read from its list picks the same files there. */
float velocityValue (Velocity velocity);

/** One sample of an instrument and the velocities it is played for. */
struct KitLayer
{
    juce::String fileName;      // in the kit's folder
    float minVelocity = 0.0f, maxVelocity = 1.0f;
    float gain = 1.0f;          // linear, as the kit lists it
};

/** The first listed layer whose velocity range holds the velocity, or the nearest
    one when none does; nullptr for no layers. */
const KitLayer* pickLayer (const std::vector<KitLayer>& layers, Velocity velocity);

/** Where Debian's hydrogen-data package puts the GMRockKit samples. */
juce::File defaultKitFolder();

/** Kit samples loaded from one folder, mixed to mono, converted to one sample rate
    and kept for reuse. Without a list of instruments an instrument's layers are the
    files "<Instrument>-<Layer>.wav" (e.g. "Kick-Hard.wav"); with one, the listed
    layers are picked by velocity and their gains applied. */
class DrumKit
{
public:
    struct Sample
    {
        juce::AudioBuffer<float> audio; // one channel at the kit's sample rate
        int onsetOffset = 0;            // first sample that reaches 1 % (-40 dB) of the peak
    };

    using InstrumentLayers = std::map<juce::String, std::vector<KitLayer>>;

    DrumKit (juce::File folder, double sampleRate);
    /** A kit of the listed instruments; package is what installs the folder. */
    DrumKit (juce::File folder, double sampleRate, InstrumentLayers instruments, juce::String package);

    /** Fails, saying which package to install, when the kit folder is missing. */
    juce::Result checkAvailable() const;

    /** Whether the kit has samples for the instrument. */
    bool hasInstrument (const juce::String& instrument) const;

    /** Loads a sample on first use; the pointer stays valid as long as the kit. */
    juce::Result load (const juce::String& instrument, Velocity velocity, const Sample*& sample);

    double getSampleRate() const noexcept { return sampleRate; }
    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    double sampleRate;
    std::optional<InstrumentLayers> instruments;
    juce::String package = "hydrogen-data";
    std::map<juce::String, Sample> samples; // by file name and gain
};

/** One stroke as the microphone picks it up. */
struct DrumHit
{
    juce::String instrument;              // kit instrument: "Kick", "Snare", "HatClosed", "Tom1", ...
    Velocity velocity = Velocity::medium;
    double timeSeconds = 0.0;             // when the drum is struck (not negative)
    float gainDecibels = 0.0f;            // level at this microphone
    double delaySeconds = 0.0;            // sound's travel time from this drum to the microphone
    bool isTarget = false;                // the drum the microphone is on: its onsets are listed
};

struct DrumTrack
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    /** Sorted sample positions where each target hit starts to sound: strike time plus
        delay, rounded to a whole sample, plus the sample's own onsetOffset. */
    std::vector<int> targetOnsets;
};

/** Mixes the hits into a track at the kit's sample rate, the same signal on each of
    numChannels channels (one microphone). lengthSeconds <= 0 makes the track just
    long enough for the last hit to ring out; otherwise hits are cut at the end.
    Delays are rounded to whole samples. */
juce::Result buildDrumTrack (DrumKit& kit, const std::vector<DrumHit>& hits, int numChannels,
                             double lengthSeconds, DrumTrack& track);

/** A close kick microphone on a rock groove: a two-bar kick figure on an eighth-note
    grid with varied velocity layers, the snare on two and four and eighth-note closed
    hi-hats leaking in about 18 dB and more below the kick, each bleed delayed by its
    distance to the kick. Deterministic. */
std::vector<DrumHit> kickMicRockPattern (int bars = 8, double beatsPerMinute = 110.0);
} // namespace zolv::tools
