// The onset verdict: its bands, and what it makes of the snare's own strokes and of a
// hi-hat as loud, once it has heard the snare's loud hits (GMRockKit samples).

#include "engine/OnsetVerdict.h"
#include "tools/common/DrumTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zolv::dsp;

// Each band is a fourth-order Butterworth band-pass: -3 dB at both edges and steeply
// down an octave outside them, at every rate (the top edge stays under Nyquist).
TEST (OnsetVerdict, BandsPassTheirOctaveAtEveryRate)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        OnsetBands bands;
        bands.prepare (rate);
        for (size_t b = 0; b < OnsetBands::count; ++b)
        {
            const auto gainAt = [&] (double hz)
            { return 20.0 * std::log10 (bands.section (b, 0).magnitudeAt (hz, rate) * bands.section (b, 1).magnitudeAt (hz, rate)); };
            const auto low = OnsetBands::edgesHz[b], high = OnsetBands::edgesHz[b + 1];
            SCOPED_TRACE (testing::Message() << rate << " Hz, band " << low << " to " << high << " Hz");
            EXPECT_NEAR (gainAt (low), -3.01, 0.05);
            EXPECT_NEAR (gainAt (high), -3.01, 0.05);
            EXPECT_NEAR (gainAt (std::sqrt (low * high)), 0.0, 0.3);
            EXPECT_LT (gainAt (0.5 * low), -9.0);
            if (2.0 * high < 0.45 * rate)
            {
                EXPECT_LT (gainAt (2.0 * high), -9.0);
            }
        }
    }
}

namespace onset_verdict_test
{
constexpr double rate = 48000.0;
constexpr float thresholdDecibels = -24.0f;

/** A GMRockKit sample scaled to peak at `peakDecibels`, and where its onset lies. */
struct Stroke
{
    std::vector<float> samples;
    int onset = 0;
};

Stroke stroke (zolv::tools::DrumKit& kit, const char* instrument, zolv::tools::Velocity velocity, float peakDecibels)
{
    const zolv::tools::DrumKit::Sample* sample = nullptr;
    EXPECT_TRUE (kit.load (instrument, velocity, sample).wasOk());
    Stroke s;
    if (sample == nullptr)
        return s;
    const auto& audio = sample->audio;
    const auto scale = std::pow (10.0f, peakDecibels / 20.0f) / audio.getMagnitude (0, audio.getNumSamples());
    for (int i = 0; i < audio.getNumSamples(); ++i)
        s.samples.push_back (scale * audio.getSample (0, i));
    s.onset = sample->onsetOffset;
    return s;
}

/** Plays a stroke into the verdict, armed at its onset, over 300 ms; `opened` says the
    gate opened for it (as the level and score would before the verdict judges).
    Returns what the verdict said when its window ended. */
OnsetVerdict::State play (OnsetVerdict& verdict, const Stroke& s, bool opened)
{
    std::vector<float> audio ((size_t) (0.3 * rate), 0.0f);
    std::copy_n (s.samples.begin(), std::min (s.samples.size(), audio.size()), audio.begin());
    const float* channels[1] = { audio.data() };

    auto said = OnsetVerdict::State::none;
    for (int start = 0; start < (int) audio.size(); start += OnsetVerdict::maxRun)
    {
        const auto n = std::min (OnsetVerdict::maxRun, (int) audio.size() - start);
        verdict.hearRun (channels, 1, start, n);
        for (int run = 0; run < n; ++run)
        {
            const auto i = start + run;
            const auto state = verdict.process (run, i == s.onset, thresholdDecibels);
            if (opened && i == s.onset + 10)
                verdict.noteOpened();
            if (state == OnsetVerdict::State::accepted || state == OnsetVerdict::State::rejected)
                said = state;
        }
    }
    return said;
}
} // namespace onset_verdict_test

// Once it has heard the snare's loud hits, the verdict takes a stroke a few dB softer
// with their balance of bands, and turns away a closed hi-hat that peaks just as high
// and a stroke far under the drum's own hits.
TEST (OnsetVerdict, TakesTheSnaresOwnStrokesAndTurnsAwayAHatAsLoud)
{
    using namespace onset_verdict_test;
    zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), rate);
    if (! kit.checkAvailable().wasOk())
        GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";

    OnsetVerdict verdict;
    verdict.prepare (rate);
    EXPECT_FALSE (verdict.judges());

    const auto loud = stroke (kit, "Snare", zolv::tools::Velocity::hard, -3.0f);
    EXPECT_EQ (play (verdict, loud, true), OnsetVerdict::State::none) << "nothing to compare with yet";
    EXPECT_TRUE (verdict.judges());
    EXPECT_EQ (play (verdict, loud, false), OnsetVerdict::State::accepted);

    EXPECT_EQ (play (verdict, stroke (kit, "Snare", zolv::tools::Velocity::hard, -7.0f), false), OnsetVerdict::State::accepted);
    EXPECT_EQ (play (verdict, stroke (kit, "HatClosed", zolv::tools::Velocity::hard, -7.0f), false), OnsetVerdict::State::rejected);
    EXPECT_EQ (play (verdict, stroke (kit, "Snare", zolv::tools::Velocity::hard, -20.0f), false), OnsetVerdict::State::rejected);
}

// A hi-hat turned away opens nothing for the 10 ms it rests; a snare stroke landing in
// those 10 ms (11 ms after the hat, once its window is heard out), louder than the hat,
// is judged at once in a window of its own and taken.
TEST (OnsetVerdict, KeepsATurnedAwayHatShutButHearsTheStrokeThatFollowsIt)
{
    using namespace onset_verdict_test;
    using State = OnsetVerdict::State;
    zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), rate);
    if (! kit.checkAvailable().wasOk())
        GTEST_SKIP() << "needs the GMRockKit samples (apt-get install hydrogen-data)";

    OnsetVerdict verdict;
    verdict.prepare (rate);
    const auto loud = stroke (kit, "Snare", zolv::tools::Velocity::hard, -3.0f);
    play (verdict, loud, true);

    const auto hat = stroke (kit, "HatClosed", zolv::tools::Velocity::hard, -12.0f);
    const auto snare = stroke (kit, "Snare", zolv::tools::Velocity::hard, -4.0f);
    const auto restSamples = (int) (0.010 * rate);
    for (const auto snareAfterMs : { -1.0, 11.0 })
    {
        SCOPED_TRACE (snareAfterMs < 0.0 ? "the hat alone" : "a snare stroke 11 ms into the hat");
        std::vector<float> audio ((size_t) (0.3 * rate), 0.0f);
        const auto hatAt = 1000;
        for (size_t i = 0; i < hat.samples.size() && hatAt + i < audio.size(); ++i)
            audio[hatAt + i] += hat.samples[i];
        const auto snareAt = hatAt + hat.onset + (int) (snareAfterMs * 0.001 * rate) - snare.onset;
        if (snareAfterMs >= 0.0)
            for (size_t i = 0; i < snare.samples.size() && snareAt + (int) i < (int) audio.size(); ++i)
                audio[(size_t) snareAt + i] += snare.samples[i];

        std::vector<State> said;
        int shutSamples = 0, acceptedAt = -1;
        const float* channels[1] = { audio.data() };
        for (int start = 0; start < (int) audio.size(); start += OnsetVerdict::maxRun)
        {
            const auto n = std::min (OnsetVerdict::maxRun, (int) audio.size() - start);
            verdict.hearRun (channels, 1, start, n);
            for (int run = 0; run < n; ++run)
            {
                const auto state = verdict.process (run, start + run == hatAt + hat.onset, thresholdDecibels);
                shutSamples += state == State::shut ? 1 : 0;
                if (state == State::accepted || state == State::rejected)
                    said.push_back (state);
                if (state == State::accepted && acceptedAt < 0)
                    acceptedAt = start + run;
            }
        }
        if (snareAfterMs < 0.0)
        {
            // Its own later peak may be judged again: turned away again, never taken.
            EXPECT_FALSE (said.empty());
            EXPECT_EQ (std::count (said.begin(), said.end(), State::accepted), 0);
            EXPECT_GE (shutSamples, restSamples - 1);
        }
        else
        {
            // Its verdict comes within the look-ahead that opens the gate ahead of it.
            EXPECT_EQ (said, (std::vector<State> { State::rejected, State::accepted }));
            EXPECT_LT (acceptedAt - (snareAt + snare.onset), (int) (0.012 * rate));
            EXPECT_LT (shutSamples, restSamples - 1) << "the rest ends at the snare";
        }
    }
}
