/*
 * Learns a drum's profile from clear hits during a run of at most ten seconds. Commands and loaded
 * profiles wait until beginChunk picks them up; it also sets the mode and capture floor that the
 * chunk's samples rely on. Each sample may then open or extend a capture, and a finished capture
 * is folded into the active profile as one hit. Every such change refreshes the saved copy, the
 * match and the status, while ending a run leaves the profile in place.
 */
#include "LearnEngine.h"

#include "DspHelpers.h"

#include <algorithm>

namespace zolv::dsp
{
LearnEngine::LearnEngine (std::function<void()> notifyFunction)
    : notify (std::move (notifyFunction))
{
}

//==============================================================================
void LearnEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // A state restored before the first prepare must show in the status now, not
    // only once audio runs.
    adoptHandedOverProfile();
    resetRun();
    // Adoption replaces the active profile without rebuilding the match, so that is done here.
    match = makeProfileMatch (active, chunkMode, learnApply, influence);
    republishStatus();
}

void LearnEngine::post (LearnCommand::Code code)
{
    command.post (code);
    notifyEditor();
}

void LearnEngine::loadProfile (LearnProfile profile)
{
    profile.normalise();

    {
        const std::lock_guard<std::mutex> lock (handOverLock);
        handOver = profile;
        saveCopy = profile;
        // Raised while the lock is held, so publishForSaving, which tests it under the same lock,
        // cannot overwrite the new saveCopy with the older active profile.
        pending.store (true);
    }

    const auto hasHits = profile.hits > 0;
    LearnStatus::Values v;
    v.hasProfile = hasHits;
    v.hits = profile.hits;
    v.mode = hasHits ? profile.mode : 0;
    v.confidence = hasHits ? learnConfidencePercent (profile, profile.hits) : 0.0f;
    status.write (v);
}

LearnProfile LearnEngine::getProfileForSaving() const
{
    const std::lock_guard<std::mutex> lock (handOverLock);
    return saveCopy;
}

//==============================================================================
void LearnEngine::beginChunk (GateMode mode, const TuningSnapshot& tuning, float thresholdDecibels) noexcept
{
    chunkMode = mode;
    learnApply = tuning.learnApply;
    influence = tuning[zolv::influence];
    // The floor sits 10 dB under the threshold: -40 dB gives -50 dB.
    captureFloor = decibelsToGain (thresholdDecibels - 10.0f);

    // Adoption comes before the command because it resets the run: the other way round, a load
    // would cancel a run started in the same chunk.
    adoptHandedOverProfile();

    const auto code = command.take();
    if (code != LearnCommand::none)
        executeCommand (code, mode);

    match = makeProfileMatch (active, mode, learnApply, influence);
}

void LearnEngine::adoptHandedOverProfile() noexcept
{
    // Clears the flag before copying. A load that lands in between raises it again, so its profile
    // is picked up at the next chunk at the latest.
    if (! pending.exchange (false))
        return;

    {
        const std::lock_guard<std::mutex> lock (handOverLock);
        active = handOver;
    }

    resetRun();
    republishStatus();
}

void LearnEngine::executeCommand (LearnCommand::Code code, GateMode mode) noexcept
{
    // Any command ends the current run; for stop this is all that happens, and the hits gathered
    // so far stay.
    resetRun();

    if (code == LearnCommand::clear)
    {
        active = {};
        profileChanged();
    }
    else if (code == LearnCommand::start)
    {
        // "Basic" has no drum to learn: the run does not start and the profile stays.
        learning = isDrumMode (mode);
        runMode = (int) mode;
        remainingSamples = std::max (1, roundToSamples (10.0 * sampleRate));
        if (learning)
        {
            // A run learns from scratch, so the earlier profile is dropped at the start, not at
            // the first new hit.
            active = {};
            profileChanged();
        }
    }

    republishStatus();
    // The editor asked before this ran; let it see the outcome.
    notifyEditor();
}

//==============================================================================
void LearnEngine::runSample (const FeatureFrame& frame, const DetectorLevels& levels,
                             const ScoreVerdict& verdict, const GateChunkValues& gate) noexcept
{
    if ((int) chunkMode != runMode)
    {
        endRun();
        return;
    }

    --remainingSamples;
    elapsedSeconds += 1.0 / std::max (sampleRate, 1.0);
    if (cooldown > 0)
        --cooldown;

    // Captures never overlap. The score must clear the strong level by 0.1, capped at 0.95: a
    // level of 0.34 asks for 0.44, one of 0.9 asks for 0.95.
    if (captureCounter == 0)
    {
        // Only clear, confident hits of this drum are worth learning: not clipped,
        // not cymbal-heavy, and well above the threshold.
        const auto startsCapture = cooldown == 0
            && verdict.judgedScore >= std::min (verdict.strongLevel + 0.1f, 0.95f)
            && levels.audio > captureFloor && levels.audio < 0.98f
            && frame.cymbalLikelihood < 0.35f
            && (levels.fast > gate.lowerGain || levels.slow > gate.thresholdGain || levels.onset);

        if (startsCapture)
        {
            capture = {};
            // 60 ms, or 2880 samples at 48 kHz; the sample that opens the capture is already
            // measured below.
            captureCounter = std::max (1, roundToSamples (0.06 * sampleRate));
        }
    }

    if (captureCounter > 0)
    {
        capture.lowMax = std::max (capture.lowMax, frame.low);
        capture.midMax = std::max (capture.midMax, frame.mid);
        capture.highMax = std::max (capture.highMax, frame.high);
        capture.onsetMax = std::max (capture.onsetMax, frame.transientness);
        // Weights the centroid by level, so the quiet tail of a hit hardly moves the average.
        const auto level = (double) frame.low + (double) frame.mid + (double) frame.high;
        capture.centroidSum += level * frame.centroid;
        capture.levelSum += level;
        capture.subDecaySum += frame.subDecay;
        ++capture.samples;

        if (--captureCounter == 0)
            completeCapture();
    }

    // Checked after the capture step, so a hit completed on the last sample still counts; a
    // capture still open is discarded.
    if (runHits >= LearnProfile::maxHits || remainingSamples <= 0)
        endRun();
}

void LearnEngine::completeCapture() noexcept
{
    const auto& c = capture;
    const auto total = (double) c.lowMax + (double) c.midMax + (double) c.highMax + 1.0e-9;

    std::array<double, numLearnFeatures> features {};
    // Shares of the summed band peaks make the profile independent of loudness: peaks of 0.6, 0.3
    // and 0.1 give low 0.6 and mid 0.3.
    features[learnLow] = c.lowMax / total;
    features[learnMid] = c.midMax / total;
    features[learnCentroid] = c.levelSum > 1.0e-9 ? c.centroidSum / c.levelSum : 0.0;
    features[learnOnset] = c.onsetMax;
    features[learnSubDecay] = c.samples > 0 ? c.subDecaySum / c.samples : 0.0;
    features[learnHighToMid] = c.highMax / ((double) c.midMax + 1.0e-9);

    active.mode = runMode;
    for (size_t f = 0; f < features.size(); ++f)
        active.stats[f].add (features[f]);
    active.hits = std::min (active.hits + 1, LearnProfile::maxHits);
    runHits = std::min (runHits + 1, LearnProfile::maxHits);
    active.valid = active.qualifies();
    // A 50 ms pause keeps the tail of this hit from opening another capture straight away.
    cooldown = std::max (1, roundToSamples (0.05 * sampleRate));

    profileChanged();
    republishStatus();
    notifyEditor();
}

void LearnEngine::resetRun() noexcept
{
    learning = false;
    runMode = 0;
    runHits = 0;
    remainingSamples = 0;
    elapsedSeconds = 0.0;
    captureCounter = 0;
    cooldown = 0;
    capture = {};
}

void LearnEngine::endRun() noexcept
{
    // The reset must come first: the status then reports the run as over and shows the profile's
    // hits.
    resetRun();
    republishStatus();
    notifyEditor();
}

void LearnEngine::profileChanged() noexcept
{
    publishForSaving();
    match = makeProfileMatch (active, chunkMode, learnApply, influence);
}

void LearnEngine::publishForSaving() noexcept
{
    const std::lock_guard<std::mutex> lock (handOverLock);
    // A profile loaded but not yet adopted is newer than ours: it stays the one saved.
    if (! pending.load())
        saveCopy = active;
}

void LearnEngine::republishStatus() noexcept
{
    LearnStatus::Values v;
    v.learning = learning;
    v.hasProfile = active.hits > 0;
    v.hits = learning ? runHits : active.hits;
    v.elapsedSeconds = (float) elapsedSeconds;
    // Until the profile holds a hit, the mode shown is that of the run.
    v.mode = active.hits >= 1 ? active.mode : runMode;
    v.confidence = learnConfidencePercent (active, v.hits);
    status.write (v);
}

void LearnEngine::notifyEditor() const
{
    // The callback may be empty, and calling an empty std::function throws, which would terminate
    // the program from the noexcept callers.
    if (notify)
        notify();
}
} // namespace zolv::dsp
