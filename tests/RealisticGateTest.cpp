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
constexpr double sampleRate = 48000.0;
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
    int targets = 0, passed = 0, falseOpenings = 0;
    double bleedOnlyAttenuationDb = 0.0;
};

/** Renders the track in the mode with its starting-point settings and measures what
    the gate did: target hits whose gain reached 0.9 within 10 ms of their onset,
    openings not near any target onset, and the level change over the bleed-only bars. */
GateFigures gateTrack (const DrumTrack& track, const char* mode, bool learnFirst = false)
{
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

    std::vector<int> openings;
    RenderOptions options;
    options.gateGainsOfLastBlock = [&processor] { return processor.getLastGateGains(); };
    options.afterBlock = [&] (int position, int)
    {
        for (int h = 0; h < processor.getNumLastHits(); ++h)
            openings.push_back (position + processor.getLastHits()[h].sample - processor.getLatencySamples());
    };
    const auto result = renderOffline (processor, track.audio, sampleRate, options);

    GateFigures figures;
    const auto ms = [] (double t) { return (int) (t * 0.001 * sampleRate); };
    for (const auto onset : track.targetOnsets)
    {
        ++figures.targets;
        const auto end = std::min (onset + ms (10), result.gateGain.getNumSamples());
        if (result.gateGain.findMinMax (0, onset, end - onset).getEnd() >= 0.9f)
            ++figures.passed;
    }

    for (const auto opening : openings)
        if (std::none_of (track.targetOnsets.begin(), track.targetOnsets.end(),
                          [&] (int onset) { return opening > onset - ms (20) && opening < onset + ms (30); }))
            ++figures.falseOpenings;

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
              << f.falseOpenings << " false openings, bleed-only bars " << juce::String (f.bleedOnlyAttenuationDb, 1) << " dB\n";
}

class RealisticGate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! defaultKitFolder().isDirectory())
            GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";
    }

    DrumTrack build (const char* microphone)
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
TEST_F (RealisticGate, DrumModesPassEveryHitAndOpenLessOftenThanTheLevelGate)
{
    for (const auto* microphone : { "Kick", "Snare" })
    {
        SCOPED_TRACE (microphone);
        const auto track = build (microphone);
        const auto drum = gateTrack (track, microphone);
        const auto basic = gateTrack (track, "Basic");
        report ((juce::String (microphone) + " mic, " + microphone + " mode").toRawUTF8(), drum);
        report ((juce::String (microphone) + " mic, Basic mode").toRawUTF8(), basic);

        EXPECT_EQ (drum.passed, drum.targets);
        EXPECT_EQ (basic.passed, basic.targets);
        EXPECT_LT (drum.falseOpenings, basic.falseOpenings);
    }
}

TEST_F (RealisticGate, ALearnedKickProfileKeepsMostBleedOut)
{
    const auto track = build ("Kick");
    const auto plain = gateTrack (track, "Kick");
    const auto learned = gateTrack (track, "Kick", true);
    report ("Kick mic, Kick mode after LEARN", learned);

    EXPECT_EQ (learned.passed, learned.targets);
    EXPECT_LE (learned.falseOpenings * 2, plain.falseOpenings);
    EXPECT_LT (learned.bleedOnlyAttenuationDb, plain.bleedOnlyAttenuationDb);
}
