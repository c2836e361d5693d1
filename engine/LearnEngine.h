#pragma once

#include "FeatureFrame.h"
#include "GateChunkValues.h"
#include "GateDetector.h"
#include "LearnProfile.h"
#include "TuningValues.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace zolv::dsp
{
/** LEARN: measures accepted hits of the selected drum during a run and keeps the
    learned profile, and hands profiles to and from the message thread.

    Audio thread: beginChunk() at the start of every chunk, then processSample() for
    every sample while processing is active, after the trigger decision.
    Message thread: the requests, loadProfile(), getProfileForSaving(), getStatus(),
    and prepare() while the audio thread is stopped.

    The profile crosses threads only as a whole record copied under one mutex; the
    audio thread takes it only when a profile was handed over or has just changed. */
class LearnEngine
{
public:
    /** `notify` is called (possibly on the audio thread) whenever the editor should
        refresh its learn read-outs; it must only raise a flag and trigger an update. */
    explicit LearnEngine (std::function<void()> notify = {});

    //==============================================================================
    // Message thread

    /** Ends any run (the profile stays), adopts a profile handed over before the first
        chunk, and republishes the status. */
    void prepare (double sampleRate) noexcept;

    void requestLearnStart() { post (LearnCommand::start); }
    void requestLearnStop()  { post (LearnCommand::stop); }
    void requestLearnClear() { post (LearnCommand::clear); }

    /** Hands a profile read from a state or preset to the audio thread (which adopts
        it at its next chunk) and to the save copy, and publishes its status at once.
        Hits are clamped to 0..10 and validity recomputed. An empty LearnProfile clears. */
    void loadProfile (LearnProfile profile);

    /** The profile as the state and presets should save it. */
    LearnProfile getProfileForSaving() const;

    const LearnStatus& getStatus() const noexcept { return status; }

    //==============================================================================
    // Audio thread

    /** Adopts a handed-over profile, executes a pending command, and prepares the
        profile match and the capture threshold for this chunk. */
    void beginChunk (GateMode mode, const TuningSnapshot& tuning, float thresholdDecibels) noexcept;

    /** The learned profile's judgement for the instrument score of the drum modes:
        ready for this chunk and updated as a run adds hits. */
    const ProfileMatch& getMatch() const noexcept { return match; }

    /** One sample of a run: counts down, starts and completes captures, ends the run.
        Does nothing unless a run is active. */
    void processSample (const FeatureFrame& frame, const DetectorLevels& levels,
                        const ScoreVerdict& verdict, const GateChunkValues& gate) noexcept
    {
        if (learning)
            runSample (frame, levels, verdict, gate);
    }

    bool isLearning() const noexcept { return learning; }
    const LearnProfile& getActiveProfile() const noexcept { return active; }

private:
    struct Capture
    {
        float lowMax = 0.0f, midMax = 0.0f, highMax = 0.0f, onsetMax = 0.0f;
        double centroidSum = 0.0, levelSum = 0.0, subDecaySum = 0.0;
        int samples = 0;
    };

    void post (LearnCommand::Code code);
    void adoptHandedOverProfile() noexcept;
    void executeCommand (LearnCommand::Code code, GateMode mode) noexcept;
    void runSample (const FeatureFrame&, const DetectorLevels&, const ScoreVerdict&, const GateChunkValues&) noexcept;
    void completeCapture() noexcept;
    void resetRun() noexcept;
    void endRun() noexcept;
    void profileChanged() noexcept;
    void publishForSaving() noexcept;
    void republishStatus() noexcept;
    void notifyEditor() const;

    std::function<void()> notify;

    // Shared with the message thread.
    LearnCommand command;
    LearnStatus status;
    mutable std::mutex handOverLock;
    LearnProfile handOver;      // message thread -> audio thread
    LearnProfile saveCopy;      // audio thread -> message thread
    std::atomic<bool> pending { false };

    // Audio thread only.
    LearnProfile active;
    ProfileMatch match;
    double sampleRate = 48000.0;
    GateMode chunkMode = GateMode::basic;
    bool learnApply = false;
    float influence = 100.0f;
    float captureFloor = 0.0f;

    bool learning = false;
    int runMode = 0;
    int runHits = 0;
    int remainingSamples = 0;
    double elapsedSeconds = 0.0;
    int captureCounter = 0;
    int cooldown = 0;
    Capture capture;
};
} // namespace zolv::dsp
