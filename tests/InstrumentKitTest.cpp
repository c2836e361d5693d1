#include "engine/DrumSounding.h"
#include "engine/DspHelpers.h"
#include "engine/InstrumentClassifier.h"
#include "tools/common/DrumTrack.h"

#include <gtest/gtest.h>

using namespace zolv;
using namespace zolv::dsp;

namespace
{
constexpr double sr = 48000.0;

/** How one isolated hit fares over its first 80 ms, counted on the samples where the
    LIVE level condition holds (the only ones where acceptance can open the gate). */
struct HitReport
{
    int levelSamples = 0;
    int strongSamples = 0;
    int firstStrong = -1; // samples after the hit's onset
    float bestScore = 0.0f;

    float strongShare() const { return (float) strongSamples / (float) std::max (1, levelSamples); }
};

HitReport runHit (const tools::DrumKit::Sample& sample, GateMode mode, bool mixing)
{
    ParameterSnapshot p;
    p.mode = mode;
    p.mixing = mixing;
    p.thresholdDecibels = -30.0f;
    const auto tuning = TuningValues().snapshot();
    const auto gate = computeGateChunkValues (p, tuning, sr);
    const auto values = computeClassifierChunkValues (p, tuning);

    GateDetector detector;
    detector.prepare (sr);
    InstrumentClassifier classifier;
    classifier.prepare (sr);
    classifier.resetSmoothedScore (mode);

    // The same signal is the input and the detector signal.
    const auto* x = sample.audio.getReadPointer (0);
    const auto length = std::min (sample.audio.getNumSamples(), sample.onsetOffset + (int) (0.08 * sr));
    constexpr int chunk = 256;
    HitReport report;
    for (int start = 0; start < length; start += chunk)
    {
        const auto n = std::min (chunk, length - start);
        const float* channels[1] = { x + start };
        for (int i = 0; i < n; ++i)
        {
            const auto in = x[start + i];
            const auto levels = detector.measure (channels, 1, i, in, 0.0f, gate);
            const auto frame = classifier.analyse (in, in, levels, values);
            const auto judged = classifier.score (frame, levels, gate, values);
            const auto verdict = acceptScore (judged, levels.transientness, false, values);

            if (! loudEnoughForLiveTrigger (levels, gate))
                continue;

            ++report.levelSamples;
            report.bestScore = std::max (report.bestScore, judged);
            if (verdict.strong)
            {
                ++report.strongSamples;
                if (report.firstStrong < 0)
                    report.firstStrong = start + i - sample.onsetOffset;
            }
        }
        classifier.advancePeriodicity (n, values);
    }
    return report;
}
} // namespace

TEST (InstrumentKit, IsolatedKickAndSnareAreToldApart)
{
    tools::DrumKit kit (tools::defaultKitFolder(), sr);
    if (const auto available = kit.checkAvailable(); ! available)
        GTEST_SKIP() << available.getErrorMessage();

    // The score is judged per sample on instantaneous band magnitudes, so in LIVE it
    // swings with the waveform and the other drum is accepted on some samples too;
    // what tells the drums apart is how much of the hit is accepted.
    for (auto velocity : { tools::Velocity::hard, tools::Velocity::medium })
    {
        const tools::DrumKit::Sample* kick = nullptr;
        const tools::DrumKit::Sample* snare = nullptr;
        ASSERT_TRUE (kit.load ("Kick", velocity, kick).wasOk());
        ASSERT_TRUE (kit.load ("Snare", velocity, snare).wasOk());

        for (auto mixing : { false, true })
        {
            for (auto mode : { GateMode::kick, GateMode::snare })
            {
                const auto& target = mode == GateMode::kick ? *kick : *snare;
                const auto& other = mode == GateMode::kick ? *snare : *kick;
                const auto hit = runHit (target, mode, mixing);
                const auto miss = runHit (other, mode, mixing);

                const auto what = ::testing::Message()
                    << (mode == GateMode::kick ? "Kick" : "Snare") << (mixing ? " MIXING " : " LIVE ")
                    << tools::velocityLayerName (velocity) << ": right drum strong on " << hit.strongShare()
                    << " from sample " << hit.firstStrong << ", wrong drum on " << miss.strongShare()
                    << " (best score " << miss.bestScore << ")";

                EXPECT_GE (hit.firstStrong, 0) << what;
                EXPECT_LT (hit.firstStrong, (int) (0.01 * sr)) << what;
                EXPECT_GT (hit.strongShare(), 0.8f) << what;
                EXPECT_LT (miss.strongShare(), 0.5f) << what;
                // MIXING's smoothed score keeps the snare all but out of "Kick". (The snare's
                // ringing head is periodic in the kick's pitch range, and the periodicity,
                // measured at every rate now, credits it a little.)
                if (mixing && mode == GateMode::kick)
                {
                    EXPECT_LT (miss.strongShare(), 0.1f) << what;
                }
            }
        }
    }
}
