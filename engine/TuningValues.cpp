/*
 * Keeps a fixed table of captions, defaults and ranges beside an array of atomics that share its
 * index order. The constructor fills the atomics from the table's defaults, setters bring input
 * into its permitted form and call back only when the stored state differs, and the reader side
 * copies everything into a plain struct. The change callback runs synchronously on the thread that
 * called the setter, after the new value is stored, so it can already read the new state.
 */
#include "TuningValues.h"

#include <algorithm>
#include <cmath>

namespace zolv
{
const std::array<TuningDefinition, numTuningValues>& tuningDefinitions()
{
    // Rows are found by position alone, so their order must follow TuningIndex exactly. A missing
    // row would shift the later ones and leave the last with a null name and a range of zero.
    static const std::array<TuningDefinition, numTuningValues> specs { {
        { "REL MS", 50.0f, 1.0f, 300.0f },
        { "REL SHAPE", 0.0f, 0.0f, 100.0f },
        { "CUT Hz", 330.0f, 250.0f, 6000.0f },
        { "DEB REL", 70.0f, 10.0f, 300.0f },
        { "RETRIG", 3.0f, 0.0f, 40.0f },
        { "STR TRIM", 100.0f, 0.0f, 200.0f },
        { "CYM BIAS", 100.0f, 0.0f, 200.0f },
        { "HF EXP", 100.0f, 0.0f, 200.0f },
        { "W THICK", 3.0f, 1.0f, 10.0f },
        { "W ROUND", 100.0f, 0.0f, 100.0f },
        { "GRAPH SPD", 5000.0f, 100.0f, 30000.0f },
        { "RET/REJ", 50.0f, 0.0f, 100.0f },
        { "SC BIAS", 60.0f, 0.0f, 100.0f },
        { "SNR BODY", 100.0f, 0.0f, 200.0f },
        { "SNR CRK", 100.0f, 0.0f, 200.0f },
        { "SUB VETO", 100.0f, 0.0f, 200.0f },
        { "ONSET REQ", 100.0f, 0.0f, 200.0f },
        { "EVT CONF", 0.0f, 0.0f, 8.0f },
        { "DECAY WT", 100.0f, 0.0f, 200.0f },
        { "INFLUENCE", 100.0f, 0.0f, 200.0f },
        { "K BD Hz", 56.0f, 35.0f, 120.0f },
        { "K BD dB", 12.0f, -6.0f, 12.0f },
        { "K SNR Hz", 1800.0f, 800.0f, 3500.0f },
        { "K SNR M", -16.0f, -30.0f, 0.0f },
        { "K SNR L", -8.0f, -30.0f, 0.0f },
        { "K TOM Hz", 340.0f, 120.0f, 700.0f },
        { "K TOM M", -14.0f, -30.0f, 0.0f },
        { "K TOM L", -6.0f, -30.0f, 0.0f },
        { "S BD Hz", 200.0f, 120.0f, 350.0f },
        { "S BD dB", 10.0f, -6.0f, 12.0f },
        { "S CRK Hz", 1800.0f, 900.0f, 3500.0f },
        { "S CRK dB", 5.0f, -6.0f, 12.0f },
        { "S KIK Hz", 55.0f, 40.0f, 120.0f },
        { "S KIK M", -18.0f, -30.0f, 0.0f },
        { "S KIK L", -13.0f, -30.0f, 0.0f },
        { "S TOM Hz", 145.0f, 90.0f, 300.0f },
        { "S TOM M", -12.0f, -30.0f, 0.0f },
        { "S TOM L", -8.0f, -30.0f, 0.0f },
        { "T BD Hz", 100.0f, 70.0f, 250.0f },
        { "T BD dB", 8.0f, -6.0f, 12.0f },
        { "T SNR Hz", 2200.0f, 900.0f, 3500.0f },
        { "T SNR M", -15.0f, -30.0f, 0.0f },
        { "T SNR L", -8.0f, -30.0f, 0.0f },
        { "T KIK Hz", 40.0f, 40.0f, 120.0f },
        { "T KIK M", -20.0f, -30.0f, 0.0f },
        { "T KIK L", -11.0f, -30.0f, 0.0f },
    } };
    return specs;
}

TuningValues::TuningValues (std::function<void()> onChangeToUse)
    : onChange (std::move (onChangeToUse))
{
    // Defaults are stored directly rather than through set(), so construction never triggers the
    // callback.
    for (size_t i = 0; i < values.size(); ++i)
        values[i].store (tuningDefinitions()[i].defaultValue, std::memory_order_relaxed);
}

float TuningValues::get (TuningIndex index) const noexcept
{
    return values[(size_t) index].load (std::memory_order_relaxed);
}

void TuningValues::set (TuningIndex index, float value)
{
    // The index is checked before it addresses either array. NaN has to be refused here because
    // std::clamp would let it through, and infinities are dropped rather than pinned to a limit.
    if (index < 0 || index >= numTuningValues || ! std::isfinite (value))
        return;

    const auto& definition = tuningDefinitions()[(size_t) index];
    // For example, 100 for "CUT Hz" becomes 250, which differs from the default 330 and is stored.
    // Sending 100 again gives 250 once more, so nothing is notified.
    const auto clamped = std::clamp (value, definition.minimum, definition.maximum);
    auto& stored = values[(size_t) index];

    if (std::abs (clamped - stored.load (std::memory_order_relaxed)) > 0.000001f)
    {
        stored.store (clamped, std::memory_order_relaxed);
        notify();
    }
}

void TuningValues::setGraphToggle (int value)
{
    const auto mapped = value == 1 ? 1 : 2;
    // The exchange returns the previous state in the same atomic step, so storing and detecting a
    // change cannot be separated by another writer. Passing 0 while 2 is stored maps to 2 and
    // stays silent.
    if (graphToggle.exchange (mapped) != mapped)
        notify();
}

void TuningValues::setLearnApply (bool shouldApply)
{
    if (learnApply.exchange (shouldApply) != shouldApply)
        notify();
}

void TuningValues::setDebleedLive (bool shouldUseLiveSplit)
{
    if (debleedLive.exchange (shouldUseLiveSplit) != shouldUseLiveSplit)
        notify();
}

TuningSnapshot TuningValues::snapshot() const noexcept
{
    TuningSnapshot copy;
    // Each value is loaded separately, so a copy made during several edits may hold some of them
    // and not yet others.
    for (size_t i = 0; i < values.size(); ++i)
        copy.values[i] = values[i].load (std::memory_order_relaxed);
    copy.graphToggle = getGraphToggle();
    copy.learnApply = getLearnApply();
    copy.debleedLive = getDebleedLive();
    return copy;
}

void TuningValues::notify()
{
    // The callback may be empty, as it is by default, and calling an empty std::function would
    // throw.
    if (onChange)
        onChange();
}
} // namespace zolv
