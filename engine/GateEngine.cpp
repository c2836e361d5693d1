#include "GateEngine.h"

#include "DebleedChunkValues.h"
#include "DrumSounding.h"
#include "DspHelpers.h"
#include "EqualiserRecord.h"
#include "GateChunkValues.h"
#include "InstrumentScore.h"

#include <algorithm>
#include <cmath>

namespace zolv::dsp
{
GateEngine::GateEngine (std::function<void()> learnNotify)
    : learn (std::move (learnNotify))
{
}

void GateEngine::prepare (double newSampleRate, int newChunkCapacity, const ParameterSnapshot& params,
                          const TuningSnapshot& tuning)
{
    sampleRate = newSampleRate;
    chunkCapacity = newChunkCapacity;

    // The detector's sidechain: mode equaliser, tilt and the user's filters, and the
    // scratch buffer that holds the detector signal of one chunk.
    sidechain.prepare (sampleRate, chunkCapacity, params, tuning);
    classifier.prepare (sampleRate);
    debleed.prepare (sampleRate, debleedCutFor (params.debleedPercent, tuning.values[(size_t) zolv::cutHz]));
    lookAheadDelay.prepare (sampleRate, chunkCapacity);
    learn.prepare (sampleRate);
    detector.prepare (sampleRate);
    envelope.prepare();

    observedGainDelay.fill (envelope.getRecord().gain);
    observedGainIndex = 0;
    const auto holdSamples = roundToSamples (recognitionHoldMs * 0.001 * sampleRate);
    strongRecognition.prepare (holdSamples);
    debleedRecognition.prepare (holdSamples);
    heldMatch.prepare (sampleRate, heldMatchFallSeconds, heldMatchFallSeconds);
    heldMatch.attack = 0.0f;
    ownHits.prepare (sampleRate);
    onsetVerdict.prepare (sampleRate);
    drumBand.prepare (sampleRate);

    floorGain = decibelsToGain (params.reductionDecibels);
    previousMode = params.mode;
    previousMixing = params.mixing;
    previousDebleedLive = tuning.debleedLive;
}

void GateEngine::snapTo (const ParameterSnapshot& params, const TuningSnapshot& tuning) noexcept
{
    floorGain = decibelsToGain (params.reductionDecibels);
    sidechain.snapTo (params, tuning);
    previousMode = params.mode;
    previousMixing = params.mixing;
    previousDebleedLive = tuning.debleedLive;
}

void GateEngine::resetOnSwitches (const GateSettings& settings) noexcept
{
    const auto& params = settings.params;

    // Switching "Mode" or "Mixing" starts the smoothed instrument score over; switching
    // "Mixing" or the de-bleed split forgets a scheduled look-ahead trigger, the
    // de-bleed state, the cymbal likelihood and the periodicity.
    if (params.mode != previousMode || params.mixing != previousMixing)
    {
        classifier.resetSmoothedScore (params.mode);
        ownHits.reset();
        onsetVerdict.reset();
        drumBand.reset();
    }
    if (params.mixing != previousMixing || settings.tuning.debleedLive != previousDebleedLive)
    {
        detector.resetLookAhead();
        debleed.reset();
        classifier.resetForSplitChange();
    }
    previousMode = params.mode;
    previousMixing = params.mixing;
    previousDebleedLive = settings.tuning.debleedLive;
}

void GateEngine::process (float* const* channels, float* const* delayedDry, int numChannels, int numSamples,
                          const GateSettings& settings, GateObserver* observer) noexcept
{
    if (numSamples < 1 || numChannels < 1)
        return;

    // A NaN or infinite sample from upstream is taken as silence: let into the filters
    // and followers it would leave them broken for good, not just for one block.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (channels[channel][i]))
                channels[channel][i] = 0.0f;

    const auto& params = settings.params;
    const auto& tuning = settings.tuning;
    const auto latency = settings.latencySamples;
    const auto active = settings.active;

    // A learn profile handed over by the message thread, then a pending learn command.
    learn.beginChunk (params.mode, tuning, params.thresholdDecibels);
    resetOnSwitches (settings);

    // What the detector hears: the conditioned sidechain in the drum modes, the input
    // itself in "Basic" (then it reads the very samples this chunk overwrites with its
    // output, each one before it is overwritten).
    SidechainConditioner::DetectorSignal detectorSignal;
    detectorSignal.channels[0] = channels[0];
    detectorSignal.channels[1] = numChannels > 1 ? channels[1] : nullptr;
    if (active)
        detectorSignal = sidechain.condition (channels, numChannels, numSamples, params, tuning);
    const auto* const* detectorChannels = detectorSignal.channels;

    auto gate = computeGateChunkValues (params, tuning, sampleRate);
    // The sidechain lifts the drum's bands (and the tilt everything above 180 Hz) to hear
    // the drum better. Its levels are measured with the largest of those lifts taken off,
    // so no sound reads louder than it is: bleed in a lifted band (a hi-hat in the snare's
    // crack, a snare in the tom's upper body) stays at or below its own level, and the
    // bands the equaliser cuts (the kick under a snare) sit further down.
    if (active && isDrumMode (params.mode))
    {
        const auto ownBand = designEqualiserRecord (params.mode, params.mixing, tuning).bands[0].hz;
        const auto lift = std::max (sidechain.liftAt (ownBand), sidechain.largestLift());
        gate.detectorLevelGain = (float) (1.0 / std::max (1.0e-3, lift));
    }
    // "Basic" judges no score: only a learn run still going from a drum mode reads how
    // transient the sound is, so the plain gate skips that division.
    gate.wantsTransientness = isDrumMode (params.mode) || learn.isLearning();
    const auto debleedValues = computeDebleedChunkValues (params, tuning, sampleRate, latency);
    const auto linearPhase = debleedValues.mixingPath;
    if (active)
        debleed.beginChunk (debleedValues, numSamples);

    // The floor follows "Reduction" with a ramp across the chunk.
    const auto previousFloor = floorGain;
    floorGain = decibelsToGain (params.reductionDecibels);
    const auto floorStep = numSamples > 1 ? (floorGain - previousFloor) / (float) (numSamples - 1) : 0.0f;

    const auto classifierValues = computeClassifierChunkValues (params, tuning);

    const auto delaySamples = std::clamp (latency, 0, lookAheadDelay.getLength() - 1);

    // The linear-phase split reads the audio 64 samples early; its FIR gives them back.
    const auto splitDelaySamples = linearPhase ? std::max (0, delaySamples - DebleedFirTable::centreTap) : delaySamples;

    // Stage by stage over runs of up to maxRun samples: the delay, then the decisions
    // sample by sample (they depend on one another), then the audio of each channel in
    // one pass, so the split's filter works on a whole run at once.
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const auto n = std::min (maxRun, numSamples - start);

        {
            const float* input[2] = { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
            float* delayed[2] = { delayedRun[0].data(), delayedRun[1].data() };
            float* split[2] = { splitRun[0].data(), splitRun[1].data() };
            lookAheadDelay.processRun (input, numChannels, n, delaySamples, delayed, splitDelaySamples, split);
        }
        if (delayedDry != nullptr)
            for (int channel = 0; channel < numChannels; ++channel)
                std::copy (delayedRun[(size_t) channel].begin(), delayedRun[(size_t) channel].begin() + n, delayedDry[channel] + start);

        // At "Debleed" 0, once its gains have settled at 1, the de-bleed stage would give
        // the gated signal back bit for bit: it is skipped until "Debleed" moves again.
        const auto inert = active && debleed.isInert (debleedValues);
        if (active && debleedInert && ! inert)
            debleed.wake (numChannels, debleedValues);
        debleedInert = inert;

        const float* delayedChannels[2] = { delayedRun[0].data(), delayedRun[1].data() };
        debleed.compressorGains (delayedChannels, numChannels, debleedValues, hfGainRun.data(), n);

        if (active)
        {
            const float* detectorRun[2] = { detectorChannels[0] + start, numChannels > 1 ? detectorChannels[1] + start : nullptr };
            if (! inert)
                debleed.followUpperBand (detectorRun, numChannels, debleedValues, upperBandRun.data(), n);
            const float* inputRun[2] = { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
            classifier.measureBands (inputRun, detectorRun, numChannels, n, classifierValues);
            decide (channels, detectorChannels, numChannels, start, n, settings, gate, debleedValues, classifierValues,
                    previousFloor, floorStep, numSamples, ! inert, observer);
            const float* splitInput[2] = { splitRun[0].data(), splitRun[1].data() };
            float* out[2] = { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
            if (inert)
                debleed.passInert (splitInput, detectorRun, numChannels, gateGainRun.data(), linearPhase, out, n);
            else
                debleed.processRun (splitInput, numChannels, gateGainRun.data(), highGainRun.data(), hfGainRun.data(),
                                    linearPhase, out, n);
        }
        else
        {
            const auto gateGain = envelope.getRecord().gain;
            std::fill (gateGainRun.begin(), gateGainRun.begin() + n, gateGain);
            for (int channel = 0; channel < numChannels; ++channel)
            {
                debleed.rest (channel, splitRun[(size_t) channel].data(), gateGain, linearPhase, n);
                std::copy (delayedRun[(size_t) channel].begin(), delayedRun[(size_t) channel].begin() + n, channels[channel] + start);
            }
        }

        // The gain as the output hears it: 64 samples later on the linear-phase path.
        auto* trace = observer != nullptr && observer->gainTrace != nullptr ? observer->gainTrace + start : nullptr;
        if (linearPhase)
        {
            static_assert ((DebleedFirTable::centreTap & (DebleedFirTable::centreTap - 1)) == 0);
            constexpr auto wrap = DebleedFirTable::centreTap - 1;
            for (int i = 0; i < n; ++i)
            {
                auto observedGain = gateGainRun[(size_t) i];
                std::swap (observedGain, observedGainDelay[(size_t) observedGainIndex]);
                observedGainIndex = (observedGainIndex + 1) & wrap;
                if (trace != nullptr)
                    trace[i] = observedGain;
            }
        }
        else if (trace != nullptr)
        {
            std::copy (gateGainRun.begin(), gateGainRun.begin() + n, trace);
        }
    }
}

void GateEngine::decide (float* const* channels, const float* const* detectorChannels, int numChannels, int start, int n,
                         const GateSettings& settings, const GateChunkValues& gate, const DebleedChunkValues& debleedValues,
                         const ClassifierChunkValues& classifierValues, float previousFloor, float floorStep,
                         int chunkSamples, bool withDebleed, GateObserver* observer) noexcept
{
    const auto& params = settings.params;
    const auto latency = settings.latencySamples;
    const auto isDrum = isDrumMode (params.mode);
    const auto linearPhase = debleedValues.mixingPath;
    const auto judgesOnsets = params.mode == GateMode::snare && params.mixing;

    // Measure: the detector's levels and the sound's features depend on the signals alone,
    // so each is worked out for the whole run, stage by stage.
    detector.measureRun (detectorChannels, numChannels, start, n, channels, gate, levelsRun.data());
    classifier.analyseRun (levelsRun.data(), n, classifierValues);
    if (judgesOnsets)
        onsetVerdict.hearRun (channels, numChannels, start, n);

    for (int run = 0; run < n; ++run)
    {
        const auto i = start + run;
        const auto& levels = levelsRun[(size_t) run];
        if (observer != nullptr && observer->wantsDetectorLevels)
            observer->detectorLevel (i, levels.slow);

        // Classify: is it the selected drum? The score, scaled (and maybe vetoed) by a
        // learned profile, then judged against the acceptance levels.
        // The whole frame only for a learned profile or a learn run; nothing else reads it.
        const auto& profile = learn.getMatch();
        const auto frame = profile.applied || learn.isLearning() ? classifier.frameAt (run) : FeatureFrame {};
        // In MIXING a learned profile judges the sound by its best match of the last
        // 10 ms: a soft snare's crack matches the profile and its body alone does not,
        // so judged sample by sample the body would veto the hit the level confirms a
        // few milliseconds after the crack.
        auto match = profile.applied ? profile.match (frame) : 1.0f;
        if (profile.applied && params.mixing)
            match = heldMatch.process (match);
        else
            heldMatch.value = 0.0f;
        const auto judged = profile.judgeWith (classifier.scoreAt (run, levels, gate, classifierValues), match);
        // The periodicity measure is kept per sample (measured when its countdown runs
        // out), so where the host's blocks begin never changes a decision.
        if (isDrum)
            classifier.advancePeriodicity (1, classifierValues);
        ScoreVerdict verdict;
        verdict.judgedScore = judged.score;
        if (isDrum)
            verdict = acceptScore (judged.score, classifier.acceptanceAt (run), judged.veto);
        TriggerAcceptance acceptance { verdict.weak, verdict.strong, verdict.veto, profile.applied };
        const auto nearOwnHitsWithin = [&] (float reach)
        { return levels.audio > gate.thresholdGain && ownHits.isWithinReach (levels.audio, reach, gate.loudHitLevel); };
        acceptance.nearOwnHits = isDrum && nearOwnHitsWithin (gate.ownHitReach);

        // In MIXING a snare onset is judged by its first 10 ms, heard within the look-ahead.
        if (judgesOnsets)
        {
            acceptance.onset = onsetVerdict.process (run, detector.isArmed(), params.thresholdDecibels);
            acceptance.onsetJudged = onsetVerdict.judges();
            acceptance.nearAfterTurnedAway = acceptance.onset == OnsetVerdict::State::shut
                                          && nearOwnHitsWithin (gate.turnedAwayReach);
        }

        // Decide.
        const auto trigger = detector.decideTrigger (levels, acceptance, latency, gate);
        if (trigger && judgesOnsets)
            onsetVerdict.noteOpened();
        learn.processSample (frame, levels, verdict, gate);

        // Envelope. In the drum modes only the selected drum keeps the gate open: its
        // level counts while the score has recognised it within the last moments, so
        // bleed above the close level lets the hold run out.
        const auto recentlyRecognised = strongRecognition.update (! isDrum || (verdict.strong && ! verdict.veto));
        const auto keepOpenLevel = recentlyRecognised ? levels.slow : 0.0f;
        const auto wasOpen = ! envelope.getRecord().closed;
        const auto floorNow = chunkSamples > 1 ? previousFloor + (float) i * floorStep : floorGain;
        if (isDrum)
            drumBand.update (classifier.inputBandsAt (run), params.mode);
        const auto gateGain = envelope.process (trigger, trigger ? levels.slow : keepOpenLevel, levels.audio, floorNow, gate,
                                                drumBand.peakSquared());
        ownHits.update (envelope.startedAttack(), levels.audio);

        gateGainRun[(size_t) run] = gateGain;
        if (envelope.startedAttack() && observer != nullptr)
            observer->attack (i + (linearPhase ? DebleedFirTable::centreTap : 0), verdict.judgedScore);

        // De-bleed: the band above the cut of the gated signal, lowered between hits.
        // The de-bleed's own, more lenient recognition, held as briefly: a score that
        // flickers around its level must not switch the relief of loud passages on and
        // off from one sample to the next (each switch would be a step in the upper band).
        // It is kept up while the stage is skipped, so that it wakes knowing the sound.
        const auto recognised = debleedRecognition.update (
            ! isDrum || ((verdict.strong || verdict.judgedScore >= debleedValues.okScore) && ! verdict.veto));
        if (! withDebleed)
            continue;

        DebleedSampleInputs hit;
        hit.freshAttack = envelope.startedAttack();
        hit.trigger = trigger;
        hit.recognised = recognised;
        hit.onsetWhileOpen = wasOpen && freshOnsetWhileOpen (levels, gate);
        hit.gateOpen = ! envelope.getRecord().closed;
        hit.gateGain = gateGain;
        // The de-bleed judges loudness on the detector as it hears it, lift included.
        hit.slowLevel = levels.slow / gate.detectorLevelGain;
        hit.thresholdGain = gate.thresholdGain;
        hit.cymbalLikelihood = classifier.cymbalLikelihoodAt (run);

        highGainRun[(size_t) run] = debleed.highBandGain (hit, debleedValues, upperBandRun[(size_t) run]);
    }

    if (! withDebleed)
        debleed.skipRun (n, levelsRun[(size_t) n - 1].slow / gate.detectorLevelGain, gate.thresholdGain);
}
} // namespace zolv::dsp
