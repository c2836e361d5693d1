// Close-mic drum tracks made of real kit samples with realistic bleed, gated the way
// an engineer would start: the mode's "Starting Point" settings (defaults, MIXING).

#include "processor/ZOLVAPAudioProcessor.h"
#include "tools/common/DrumTrack.h"
#include "tools/common/OfflineRender.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace zolv::tools;

namespace
{
constexpr double beat = 0.5; // 120 BPM
constexpr int bars = 8;

bool isBleedOnlyBar (int bar) { return bar == 3 || bar == 7; }

/** Eight bars of a rock groove; the fourth and eighth bar have no kick (a fill on
    snare and toms over the hi-hat), so their kick mic hears bleed alone. */
std::vector<DrumHit> groove (const juce::String& microphone)
{
    std::vector<DrumHit> hits;
    const bool kickMic = microphone == "Kick";
    auto add = [&] (const char* instrument, Velocity v, double time, float kickMicDb, float snareMicDb, double delayMs)
    {
        const bool target = juce::String (instrument) == microphone;
        hits.push_back ({ instrument, v, time, target ? -3.0f : (kickMic ? kickMicDb : snareMicDb), target ? 0.0 : delayMs * 0.001, target });
    };

    const Velocity kickLayers[] = { Velocity::hard, Velocity::medium, Velocity::hardest, Velocity::soft };
    for (int bar = 0; bar < bars; ++bar)
    {
        const auto t0 = bar * 4 * beat;
        for (int eighth = 0; eighth < 8; ++eighth)
            add ("HatClosed", eighth % 2 == 0 ? Velocity::medium : Velocity::soft, t0 + eighth * beat / 2, -22.0f, -12.0f, 2.0);

        if (isBleedOnlyBar (bar))
        {
            add ("Snare", Velocity::hard, t0 + 1 * beat, -14.0f, 0.0f, 1.3);
            add ("Tom1", Velocity::hard, t0 + 2 * beat, -16.0f, -18.0f, 1.5);
            add ("Tom2", Velocity::medium, t0 + 2.5 * beat, -16.0f, -18.0f, 1.6);
            add ("TomFloor", Velocity::hard, t0 + 3 * beat, -14.0f, -20.0f, 1.2);
            add ("Snare", Velocity::hardest, t0 + 3.5 * beat, -14.0f, 0.0f, 1.3);
            continue;
        }

        add ("Kick", kickLayers[bar % 4], t0, 0.0f, -16.0f, 1.3);
        add ("Kick", kickLayers[(bar + 1) % 4], t0 + 2 * beat, 0.0f, -16.0f, 1.3);
        if (bar % 2 == 1)
            add ("Kick", Velocity::soft, t0 + 2.5 * beat, 0.0f, -18.0f, 1.3);
        add ("Snare", bar % 2 == 0 ? Velocity::hard : Velocity::medium, t0 + 1 * beat, -14.0f, 0.0f, 1.3);
        add ("Snare", Velocity::hard, t0 + 3 * beat, -14.0f, 0.0f, 1.3);
    }
    return hits;
}

struct GateFigures
{
    int targets = 0, passed = 0, bleedStrokes = 0, bleedOpenings = 0;
    double bleedOnlyAttenuationDb = 0.0;
};

/** Renders the track in the mode with its starting-point settings and measures what
    the gate did: target hits whose gain reached 0.9 within 10 ms of their onset,
    isolated bleed strokes it opened for, and the level change over the bleed-only bars. */
GateFigures gateTrack (const DrumTrack& track, const std::vector<DrumHit>& hits, const char* mode, bool learnFirst = false)
{
    const auto sampleRate = track.sampleRate;
    ZOLVAPAudioProcessor processor;
    EXPECT_EQ (setParameterFromText (processor, "Mode", mode), "");
    if (learnFirst)
    {
        // A learning pass over the track, then the profile applied ("LEARN: ON").
        processor.requestLearnStart();
        renderOffline (processor, track.audio, sampleRate);
        EXPECT_TRUE (processor.getLearnProfileForSaving().valid);
        processor.getTuningValues().setLearnApply (true);
    }

    RenderOptions options;
    options.gateGainsOfLastBlock = [&processor] { return processor.getLastGateGains(); };
    const auto result = renderOffline (processor, track.audio, sampleRate, options);

    GateFigures figures;
    const auto ms = [sampleRate] (double t) { return (int) (t * 0.001 * sampleRate); };
    for (const auto onset : track.targetOnsets)
    {
        ++figures.targets;
        const auto end = std::min (onset + ms (10), result.gateGain.getNumSamples());
        if (result.gateGain.findMinMax (0, onset, end - onset).getEnd() >= 0.9f)
            ++figures.passed;
    }

    // Isolated bleed strokes (no target onset within 250 ms before or 50 ms after) that
    // bring the gain to -20 dB or more around them: the gate opened for the bleed.
    for (const auto& hit : hits)
    {
        if (hit.isTarget)
            continue;
        const auto at = (int) std::lround ((hit.timeSeconds + hit.delaySeconds) * sampleRate);
        if (std::any_of (track.targetOnsets.begin(), track.targetOnsets.end(),
                         [&] (int onset) { return onset > at - ms (50) && onset < at + ms (250); }))
            continue;
        ++figures.bleedStrokes;
        const auto start = std::max (0, at - ms (10)), end = std::min (at + ms (30), result.gateGain.getNumSamples());
        if (end > start && result.gateGain.findMinMax (0, start, end - start).getEnd() >= 0.1f)
            ++figures.bleedOpenings;
    }

    double in = 0.0, out = 0.0;
    for (int bar = 0; bar < bars; ++bar)
        if (isBleedOnlyBar (bar))
        {
            const auto start = (int) (bar * 4 * beat * sampleRate), length = (int) (4 * beat * sampleRate);
            for (int i = start; i < start + length; ++i)
            {
                in += juce::square ((double) track.audio.getSample (0, i));
                out += juce::square ((double) result.audio.getSample (0, i));
            }
        }
    figures.bleedOnlyAttenuationDb = 10.0 * std::log10 (std::max (out, 1.0e-30) / std::max (in, 1.0e-30));
    return figures;
}

void report (const char* what, const GateFigures& f)
{
    std::cout << "[ figures  ] " << what << ": " << f.passed << "/" << f.targets << " hits passed, "
              << f.bleedOpenings << "/" << f.bleedStrokes << " isolated bleed strokes opened, bleed-only bars " << juce::String (f.bleedOnlyAttenuationDb, 1) << " dB\n";
}

class RealisticGate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! defaultKitFolder().isDirectory())
            GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";
    }

    DrumTrack build (const char* microphone, double sampleRate = 48000.0)
    {
        DrumKit kit (defaultKitFolder(), sampleRate);
        DrumTrack track;
        EXPECT_TRUE (buildDrumTrack (kit, groove (microphone), 1, bars * 4 * beat, track).wasOk());
        return track;
    }
};
} // namespace

// The figures each case prints are the ones to watch as the classifier improves: the
// bleed here is loud (12 to 22 dB under the drum, above the -24 dB threshold), so the
// level alone cannot keep it out and everything rests on the instrument score.
TEST_F (RealisticGate, DrumModesPassEveryHitAndOpenForBleedNoMoreThanTheLevelGate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    for (const auto* microphone : { "Kick", "Snare" })
    {
        SCOPED_TRACE (juce::String (microphone) + " at " + juce::String (rate));
        const auto track = build (microphone, rate);
        const auto drum = gateTrack (track, groove (microphone), microphone);
        const auto basic = gateTrack (track, groove (microphone), "Basic");
        const auto where = juce::String (microphone) + " mic at " + juce::String (rate / 1000.0, 1) + " kHz, ";
        report ((where + microphone + " mode").toRawUTF8(), drum);
        report ((where + "Basic mode").toRawUTF8(), basic);

        EXPECT_EQ (drum.passed, drum.targets);
        EXPECT_EQ (basic.passed, basic.targets);
        EXPECT_LE (drum.bleedOpenings, basic.bleedOpenings);

        // The kick's own band measured at its own level: most bleed stays under the
        // threshold, and the bars without a kick are shut.
        if (juce::String (microphone) == "Kick")
        {
            EXPECT_LE (drum.bleedOpenings * 2, basic.bleedOpenings);
            EXPECT_LT (drum.bleedOnlyAttenuationDb, -30.0);
        }
    }
}

TEST_F (RealisticGate, ALearnedKickProfileNeverLetsMoreBleedThrough)
{
    const auto track = build ("Kick");
    const auto plain = gateTrack (track, groove ("Kick"), "Kick");
    const auto learned = gateTrack (track, groove ("Kick"), "Kick", true);
    report ("Kick mic, Kick mode after LEARN", learned);

    EXPECT_EQ (learned.passed, learned.targets);
    EXPECT_LE (learned.bleedOpenings, plain.bleedOpenings);
    EXPECT_LE (learned.bleedOnlyAttenuationDb, plain.bleedOnlyAttenuationDb + 0.1);
}
