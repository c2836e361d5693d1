#pragma once

#include <array>
#include <atomic>
#include <functional>

namespace zolv
{
/** Index of each fine-tuning value, in the tuning panel's order. */
enum TuningIndex : int
{
    relMs, relShape, cutHz, debRel, retrig, strTrim, cymBias, hfExp,
    wThick, wRound, graphSpd,
    retRej, scBias, snrBody, snrCrk, subVeto, onsetReq, evtConf, decayWt, influence,
    kBdHz, kBdDb, kSnrHz, kSnrM, kSnrL, kTomHz, kTomM, kTomL,
    sBdHz, sBdDb, sCrkHz, sCrkDb, sKikHz, sKikM, sKikL, sTomHz, sTomM, sTomL,
    tBdHz, tBdDb, tSnrHz, tSnrM, tSnrL, tKikHz, tKikM, tKikL,
    numTuningValues
};

struct TuningDefinition
{
    const char* name;   // the tuning panel's caption
    float defaultValue;
    float minimum;
    float maximum;
};

/** Name, default and range of every value, indexed by TuningIndex. */
const std::array<TuningDefinition, numTuningValues>& tuningDefinitions();

/** A copy of every value, taken by the audio thread once per chunk. */
struct TuningSnapshot
{
    std::array<float, numTuningValues> values {};
    int graphToggle = 2;
    bool learnApply = false;
    bool debleedLive = false;

    float operator[] (TuningIndex index) const noexcept { return values[(size_t) index]; }
};

/** The hidden fine-tuning values: not host parameters, not automated, not saved.
    The editor writes them on the message thread; the audio thread copies them at
    the start of each chunk, so a change takes effect with the next chunk. Each
    value is a lock-free 32-bit atomic read and written with relaxed ordering. */
class TuningValues
{
public:
    /** Called on the message thread after any value really changed. */
    explicit TuningValues (std::function<void()> onChange = {});

    float get (TuningIndex index) const noexcept;
    /** Clamps to the value's range; stores and notifies only on a change above 1e-6. */
    void set (TuningIndex index, float value);

    int getGraphToggle() const noexcept { return graphToggle.load (std::memory_order_relaxed); }
    /** 1 selects graph B; every other value is stored as 2 (graph C). */
    void setGraphToggle (int value);

    bool getLearnApply() const noexcept { return learnApply.load (std::memory_order_relaxed); }
    void setLearnApply (bool shouldApply);

    /** Use the LIVE de-bleed split even while "Mixing" is on. */
    bool getDebleedLive() const noexcept { return debleedLive.load (std::memory_order_relaxed); }
    void setDebleedLive (bool shouldUseLiveSplit);

    TuningSnapshot snapshot() const noexcept;

private:
    void notify();

    std::function<void()> onChange;
    std::array<std::atomic<float>, numTuningValues> values;
    std::atomic<int> graphToggle { 2 };
    std::atomic<bool> learnApply { false };
    std::atomic<bool> debleedLive { false };
};
} // namespace zolv
