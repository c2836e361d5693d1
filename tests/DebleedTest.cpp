#include "ProcessorTestSupport.h"

#include "engine/Curves.h"
#include "engine/DebleedStage.h"
#include "engine/DspHelpers.h"

#include <gtest/gtest.h>

using namespace zolv;
using namespace zolv::dsp;
using namespace zolv::test;

namespace
{
DebleedChunkValues valuesFor (float debleed, bool mixing, TuningValues& tuning, int latency = 0, float holdMs = 50.0f)
{
    ParameterSnapshot p;
    p.debleedPercent = debleed;
    p.mixing = mixing;
    p.holdMs = holdMs;
    p.mode = GateMode::kick;
    return computeDebleedChunkValues (p, tuning.snapshot(), 48000.0, latency);
}
} // namespace

TEST (DebleedValues, CutDepthAndAmountsFollowDebleed)
{
    struct Case { float debleed, strTrim; float cut, depth, u, hf; bool active; };
    const Case cases[] = {
        { 0, 100, 660, 0, 0, 0, false },
        { 50, 100, 330, 14, 0, 0.5f, true },
        { 75, 100, 165, 21, 0.5f, 0.75f, true },
        { 100, 100, 165, 28, 1, 1, true },
        { 50, 0, 330, 0, 0, 0.5f, false }, // no depth, but the expander's amount stays
    };

    for (const auto& c : cases)
    {
        TuningValues tuning;
        tuning.set (strTrim, c.strTrim);
        const auto v = valuesFor (c.debleed, false, tuning);
        SCOPED_TRACE ("Debleed " + std::to_string (c.debleed) + ", STR TRIM " + std::to_string (c.strTrim));
        EXPECT_NEAR (v.cutHz, c.cut, 0.01f);
        EXPECT_NEAR (v.depthDecibels, c.depth, 1.0e-4f);
        EXPECT_FLOAT_EQ (v.upperAmount, c.u);
        EXPECT_FLOAT_EQ (v.hfAmount, c.hf);
        EXPECT_EQ (v.active, c.active);
    }

    // "CUT Hz" scales the cut within its limits; the lead is 64 short on the linear-phase path.
    TuningValues tuning;
    tuning.set (cutHz, 6000.0f);
    EXPECT_NEAR (valuesFor (0, false, tuning).cutHz, 12000.0f, 0.01f);
    EXPECT_EQ (valuesFor (50, true, tuning, 576).lead, 512);
    EXPECT_EQ (valuesFor (50, false, tuning, 0).lead, 0);
    tuning.setDebleedLive (true);
    EXPECT_EQ (valuesFor (50, true, tuning, 576).lead, 576);
}

TEST (DebleedFirTable, CoversTwentyHertzToTheTopAndClampsOutside)
{
    struct Case { double sampleRate; float top; };
    for (const auto& c : { Case { 48000.0, 20000.0f }, Case { 22050.0, 9922.5f } })
    {
        DebleedFirTable table;
        table.build (c.sampleRate);
        EXPECT_FLOAT_EQ (table.highestCut(), c.top);
        EXPECT_EQ (table.indexFor (5.0f), 0);
        EXPECT_EQ (table.indexFor (20.0f), 0);
        EXPECT_EQ (table.indexFor (30000.0f), 255);
        EXPECT_EQ (table.indexFor (c.top), 255);

        // Unity gain at DC and linear phase (symmetric taps) in every entry.
        for (int k : { 0, 100, 255 })
        {
            const auto* taps = table.entry (k)->getRawCoefficients();
            double sum = 0.0;
            for (int n = 0; n < DebleedFirTable::numTaps; ++n)
            {
                sum += taps[n];
                ASSERT_FLOAT_EQ (taps[n], taps[DebleedFirTable::numTaps - 1 - n]);
            }
            EXPECT_NEAR (sum, 1.0, 1.0e-5);
        }
    }
}

TEST (DebleedSplit, BandsAddBackToTheSignal)
{
    DebleedFirTable table;
    table.build (48000.0);
    DebleedSplit split;
    split.prepare (48000.0);
    split.setCutoff (330.0f);
    split.setFirCoefficients (table.sharedEntry (table.indexFor (330.0f)));

    // LIVE: no delay; a gain of 1 gives the input back exactly.
    auto noise = makeNoise (1, 2000);
    for (int i = 0; i < 2000; ++i)
    {
        const auto x = noise.getSample (0, i);
        const auto bands = split.splitLive (x);
        ASSERT_NEAR (bands.low + bands.high, x, 1.0e-7f);
        ASSERT_EQ (DebleedSplit::recombine (bands, 1.0f), x);
    }

    // Linear phase: an impulse comes out 64 samples later, the same sample on both bands.
    split.reset();
    std::vector<DebleedSplit::Bands> out;
    for (int i = 0; i < 200; ++i)
        out.push_back (split.splitLinearPhase (i == 0 ? 1.0f : 0.0f));

    auto peakOf = [&out] (auto band)
    {
        int peak = 0;
        for (int i = 0; i < (int) out.size(); ++i)
            if (std::abs (band (out[(size_t) i])) > std::abs (band (out[(size_t) peak])))
                peak = i;
        return peak;
    };
    EXPECT_EQ (peakOf ([] (const DebleedSplit::Bands& b) { return b.low; }), 64);
    EXPECT_EQ (peakOf ([] (const DebleedSplit::Bands& b) { return b.high; }), 64);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (DebleedSplit::recombine (out[(size_t) i], 1.0f), i == 64 ? 1.0f : 0.0f) << i;
}

TEST (DebleedGain, HoldsThenGlidesDownByTheDepthAlongASmootherstep)
{
    struct Case { bool mixing; int latency; float relShape; };
    for (const auto& c : { Case { false, 0, 0.0f }, Case { true, 576, 0.0f }, Case { false, 0, 100.0f } })
    {
        SCOPED_TRACE (std::string (c.mixing ? "MIXING" : "LIVE") + ", REL SHAPE " + std::to_string (c.relShape));
        TuningValues tuning;
        tuning.set (relShape, c.relShape);
        const auto v = valuesFor (50, c.mixing, tuning, c.latency);
        const auto hold = v.lead + 2400; // "Hold" 50 ms
        ASSERT_EQ (v.rampLength, 2400);  // "REL MS" 50
        const auto target = decibelsToGain (-14.0f);

        DebleedGain gain;
        gain.prepare (48000.0);
        DebleedSampleInputs hit;
        hit.freshAttack = true;
        hit.recognised = true;
        std::vector<float> depth;
        for (int i = 0; i < hold + 2400 + 100; ++i)
        {
            gain.process (hit, v);
            hit.freshAttack = false;
            depth.push_back (gain.getDepthGain());
        }

        for (int i = 0; i < hold; ++i)
            ASSERT_EQ (depth[(size_t) i], 1.0f) << i;
        for (int i : { 0, 600, 1200, 1800, 2399 })
        {
            const auto p = (float) i / 2399.0f;
            const auto s = c.relShape > 0.0f ? p : smootherstep (p);
            EXPECT_NEAR (depth[(size_t) (hold + i)], 1.0f - s * (1.0f - target), 1.0e-4f) << i;
        }
        EXPECT_FLOAT_EQ (depth.back(), target);
    }
}

TEST (DebleedGain, WithoutDepthTheExpanderAndCymbalTermStillAct)
{
    TuningValues tuning;
    tuning.set (strTrim, 0.0f);
    const auto v = valuesFor (50, false, tuning);
    ASSERT_FALSE (v.active);

    DebleedGain gain;
    gain.prepare (48000.0);
    DebleedSampleInputs quiet; // the upper detector band is silent: bleed at most
    quiet.thresholdGain = decibelsToGain (-24.0f);

    float g = 1.0f;
    for (int i = 0; i < 48000; ++i)
        g = gain.process (quiet, v);
    EXPECT_FLOAT_EQ (gain.getDepthGain(), 1.0f);
    EXPECT_NEAR (gain.getBleedGain(), decibelsToGain (-9.0f), 1.0e-4f); // the expander's deepest, 18 dB x 0.5
    EXPECT_NEAR (g, gain.getBleedGain(), 1.0e-6f);

    quiet.cymbalLikelihood = 1.0f;
    g = gain.process (quiet, v);
    EXPECT_NEAR (g, gain.getBleedGain() * (1.0f - (1.0f - decibelsToGain (-2.0f)) * 0.5f * 0.45f), 1.0e-5f);
}

TEST (Debleed, ZeroLeavesTheGatedSignalUntouched)
{
    // "Debleed" 0 must give the gated signal back bit for bit on both split paths:
    // every output sample is the delayed input times the gate's gain, nothing more. So
    // from the start, and soon after it is turned down from 50 between two bursts (the
    // band gain glides back up to 1 rather than jumping).
    struct Case { const char* what; float startAt; int turnedDownAt, checkedFrom; };
    const Case cases[] = { { "from the start", 0.0f, -1, 0 }, { "turned down from 50", 50.0f, 14336, 48000 } };

    for (const auto& c : cases)
        for (const bool mixing : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (mixing ? ", MIXING" : ", LIVE"));
            ZOLVAPAudioProcessor processor;
            setParameter (processor, "Debleed", c.startAt);
            setParameter (processor, "Reduction", -20.0f);
            setParameter (processor, "Tail", 20.0f);
            setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
            processor.prepareToPlay (48000.0, 512);

            auto input = makeNoise (2, 96256);
            for (int i = 0; i < input.getNumSamples(); ++i) // 100 ms bursts, 300 ms gaps: the gate moves
                if ((i / 4800) % 4 != 0)
                    for (int channel = 0; channel < 2; ++channel)
                        input.setSample (channel, i, input.getSample (channel, i) * 0.01f);

            auto audio = input;
            std::vector<float> gains;
            juce::MidiBuffer midi;
            for (int start = 0; start < audio.getNumSamples(); start += 512)
            {
                if (start == c.turnedDownAt)
                    setParameter (processor, "Debleed", 0.0f);
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 512);
                processor.processBlock (block, midi);
                gains.insert (gains.end(), processor.getLastGateGains(), processor.getLastGateGains() + 512);
            }

            const auto from = std::max (c.checkedFrom, processor.getLatencySamples());
            const auto range = std::minmax_element (gains.begin() + from, gains.end());
            EXPECT_LT (*range.first, 0.2f);
            EXPECT_EQ (*range.second, 1.0f);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = from; i < audio.getNumSamples(); ++i)
                    ASSERT_EQ (audio.getSample (channel, i),
                               input.getSample (channel, i - processor.getLatencySamples()) * gains[(size_t) i])
                        << "channel " << channel << " sample " << i;
        }
}

TEST (Debleed, WakingCarriesOnAsIfTheStageHadKeptRunning)
{
    // At "Debleed" 0 the stage stops working, and up to 50 the compressor's filter; moved
    // up again, the filters must start from the sound of the moment. The reference never
    // stopped (a trace more "Debleed" keeps them working and gives the same audio): after
    // the move both must give nearly the same output, with no click from a cold filter.
    struct Case { float before, running, after; };
    for (const auto c : { Case { 0.0f, 0.001f, 50.0f }, Case { 50.0f, 50.001f, 100.0f } })
        for (const bool mixing : { false, true })
        {
            SCOPED_TRACE (std::string (mixing ? "MIXING" : "LIVE") + ", Debleed " + std::to_string (c.before) + " to "
                          + std::to_string (c.after));
            const auto rate = 48000.0;
            const int switchAt = 48128, length = 72192, block = 256;

            // A low tone that keeps the gate open (a cold filter would click on its slope),
            // too quiet to earn relief from the depth, with noise above the cut.
            auto input = makeNoise (2, length, 3);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    input.setSample (ch, i, 0.02f * input.getSample (ch, i) + 0.15f * (float) std::sin (2.0 * M_PI * 55.0 * i / rate));

            const auto render = [&] (float before)
            {
                ZOLVAPAudioProcessor processor;
                setParameter (processor, "Debleed", before);
                setParameter (processor, "Mixing", mixing ? 1.0f : 0.0f);
                processor.prepareToPlay (rate, block);
                auto audio = input;
                juce::MidiBuffer midi;
                for (int start = 0; start < length; start += block)
                {
                    if (start == switchAt)
                        setParameter (processor, "Debleed", c.after);
                    juce::AudioBuffer<float> chunk (audio.getArrayOfWritePointers(), 2, start, block);
                    processor.processBlock (chunk, midi);
                }
                return audio;
            };

            const auto woken = render (c.before), running = render (c.running);
            float largest = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = switchAt; i < length; ++i)
                    largest = std::max (largest, std::abs (woken.getSample (ch, i) - running.getSample (ch, i)));
            EXPECT_LT (juce::Decibels::gainToDecibels (largest), -80.0f);
        }
}

// Levels under the quiet level skip a logarithm, so they must really lie below the
// dB level once converted; -100 dB and below (where the dB floor applies) never skip.
TEST (DebleedValues, QuietLevelsAreBelowTheirDecibelLevel)
{
    for (float decibels = -98.9f; decibels <= 24.0f; decibels += 0.037f)
    {
        const auto quiet = quietLevelBelow (decibels);
        ASSERT_GT (quiet, 0.0f);
        EXPECT_LT (20.0f * std::log10 (quiet), decibels) << decibels;
    }
    EXPECT_EQ (quietLevelBelow (-100.0f), -1.0f);
    EXPECT_EQ (quietLevelBelow (-130.0f), -1.0f);
}
