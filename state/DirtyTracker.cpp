/*
 * Decides whether an A/B slot has been edited, by comparing the live tracked parameters with a
 * stored normalised baseline. A baseline enters through a live capture or as given bookkeeping;
 * each later check converts both sides to plain values, rounds them as their display text would,
 * and stores one atomic flag. A flag is raised only for a slot that has a baseline. Separately, a
 * time window tells callers to ignore changes for a while: the comparisons here do not consult it,
 * so the caller asks isSuppressed() first.
 */
#include "DirtyTracker.h"

#include "presets/ParameterTree.h"
#include "state/ParameterText.h"

#include <cmath>
#include <cstring>

namespace zolv
{
namespace
{
float clampUnit (float value) noexcept
{
    // NaN and both infinities give 0, so positive infinity does not become 1.
    if (! std::isfinite (value) || value <= 0.0f)
        return 0.0f;   // also turns -0 into 0
    return value > 1.0f ? 1.0f : value;
}

/** Nearest integer, ties to even: what roundToInt and the two-decimal formatting do. */
double roundHalfEven (double x) noexcept
{
    // Floor rounds towards negative infinity, so the fraction lies in 0..1 for negative input too:
    // -2.5 gives below = -3 and fraction = 0.5.
    const auto below = std::floor (x);
    const auto fraction = x - below;
    if (fraction > 0.5)
        return below + 1.0;
    if (fraction < 0.5)
        return below;
    // A tie takes the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. The test is against
    // 0 because fmod of a negative odd number is -1, not 1.
    return std::fmod (below, 2.0) == 0.0 ? below : below + 1.0;
}

/** The parameters compared as whole numbers; the others ("In", "Out", "Threshold")
    by two decimals. */
bool comparesAsInteger (const char* id) noexcept
{
    // strcmp compares the characters, since equal ids need not share an address, and it builds no
    // string on the audio thread.
    for (auto* integerId : { ids::tail, ids::reduction, ids::debleed, ids::hold, ids::scHpfFreq,
                             ids::scTransientDesigner, ids::scLpfFreq, ids::mode, ids::mixing, ids::bypass })
        if (std::strcmp (id, integerId) == 0)
            return true;
    return false;
}

/** Two values have equal comparison texts exactly when these keys are equal. A float
    times 100 is exact in a double, so rounding it half to even gives the digits that
    two-decimal formatting prints; -0.00 and 0.00 compare equal as they should. */
double comparisonKey (bool asInteger, float value) noexcept
{
    // For a two-decimal parameter 1.231 and 1.234 both give 123 and count as equal, while 1.236
    // gives 124.
    return asInteger ? roundHalfEven ((double) value) : roundHalfEven ((double) value * 100.0);
}
} // namespace

DirtyTracker::DirtyTracker (juce::AudioProcessorValueTreeState& parameters)
{
    // The pointers are looked up once, so later comparisons need no search by id. They are not
    // owned, and an id without a parameter leaves a null entry that the other methods check for.
    for (size_t i = 0; i < tracked.size(); ++i)
        tracked[i] = parameters.getParameter (ids::tracked[i]);
}

SlotBaseline DirtyTracker::getBaseline (int slot) const noexcept
{
    SlotBaseline values {};
    const auto& s = slots[(size_t) clampSlot (slot)];
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = s.baseline[i].load();
    return values;
}

void DirtyTracker::setSlotInfo (int slot, bool dirty, bool hasBaseline, const std::vector<float>& values)
{
    auto& s = slots[(size_t) clampSlot (slot)];
    // The values are stored before the flags, so a thread that sees a first baseline announced
    // also sees its entries.
    for (size_t i = 0; i < s.baseline.size(); ++i)
        s.baseline[i].store (i < values.size() ? clampUnit (values[i]) : 0.0f);
    s.hasBaseline.store (hasBaseline);
    s.dirty.store (dirty && hasBaseline);
}

float DirtyTracker::liveNormalised (int index) const noexcept
{
    const auto* parameter = tracked[(size_t) index];
    return parameter != nullptr ? clampUnit (parameter->getValue()) : 0.0f;
}

void DirtyTracker::captureBaseline (int slot)
{
    // The window opens before the values are read, so change callbacks that arrive late from a
    // preset load do not mark the new baseline as edited.
    suppressDirtyTracking (200);

    auto& s = slots[(size_t) clampSlot (slot)];
    for (int i = 0; i < numTrackedParameters; ++i)
        s.baseline[(size_t) i].store (liveNormalised (i));
    s.hasBaseline.store (true);
    s.dirty.store (false);
}

bool DirtyTracker::updateDirty (int slot) noexcept
{
    auto& s = slots[(size_t) clampSlot (slot)];
    // Dirty is never stored as true without a baseline, so there is no change to report here.
    if (! s.hasBaseline.load())
    {
        s.dirty.store (false);
        return false;
    }

    // The loop stops at the first difference. Missing parameters are skipped, because their live
    // value reads as 0 and could differ from a stored baseline for good.
    bool dirty = false;
    for (int i = 0; i < numTrackedParameters && ! dirty; ++i)
        if (tracked[(size_t) i] != nullptr)
            dirty = ! valuesEqualForDirty (i, liveNormalised (i), s.baseline[(size_t) i].load());

    // Storing and fetching the old flag is one atomic step, so when two threads find the same
    // change only one of them reports it.
    return s.dirty.exchange (dirty) != dirty;
}

SlotBaseline DirtyTracker::normalisedValuesOf (const juce::ValueTree& tree) const
{
    SlotBaseline values {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto param = findParam (tree, ids::tracked[i]);
        if (! param.isValid())
        {
            values[i] = liveNormalised ((int) i);
            continue;
        }

        const auto number = readStoredValue (param[treeIds::value]);
        const auto* parameter = tracked[i];
        values[i] = clampUnit (parameter != nullptr ? parameter->convertTo0to1 ((float) number) : (float) number);
    }
    return values;
}

void DirtyTracker::setDirtyFromTree (int slot, const juce::ValueTree& tree)
{
    auto& s = slots[(size_t) clampSlot (slot)];
    const auto values = normalisedValuesOf (tree);

    // Ids missing from the tree are skipped because normalisedValuesOf() fills them with live
    // values, which may belong to the other slot.
    bool differs = false;
    for (size_t i = 0; i < values.size() && ! differs; ++i)
        if (findParam (tree, ids::tracked[i]).isValid())
            differs = ! valuesEqualForDirty ((int) i, values[i], s.baseline[i].load());

    s.dirty.store (s.hasBaseline.load() && differs);
}

void DirtyTracker::suppressDirtyTracking (juce::uint32 milliseconds) noexcept
{
    // Raises the maximum without a lock; a failed exchange reloads `longest` and the test runs
    // again. This must come before the new end is stored, or isSuppressed() could measure a long
    // window against the old maximum and call it over.
    auto longest = longestSuppression.load();
    while (milliseconds > longest && ! longestSuppression.compare_exchange_weak (longest, milliseconds))
    {
    }

    const auto start = now();
    const auto until = start + milliseconds;
    auto current = suppressUntil.load();
    while (true)
    {
        // A running window that already ends later stays as it is.
        const auto remaining = current - start;
        // Unsigned subtraction turns a past end into a huge number: an end at 900 seen at 1000
        // leaves 4294967196, far above a longest window of 200, so it is not running.
        const auto running = remaining != 0 && remaining <= longestSuppression.load();
        // The signed difference keeps the order across the counter's wrap: 4294967290 against a
        // new end of 10 gives -16, so the window is extended.
        if (running && (juce::int32) (current - until) >= 0)
            return;
        if (suppressUntil.compare_exchange_weak (current, until))
            return;
    }
}

bool DirtyTracker::isSuppressed() const noexcept
{
    const auto remaining = suppressUntil.load() - now();
    return remaining != 0 && remaining <= longestSuppression.load();
}

int DirtyTracker::trackedIndexOf (const juce::String& parameterId) noexcept
{
    for (size_t i = 0; i < ids::tracked.size(); ++i)
        if (parameterId == ids::tracked[i])
            return (int) i;
    return -1;
}

juce::String DirtyTracker::comparisonText (const juce::String& parameterId, float value)
{
    for (auto* id : ids::tracked)
        if (parameterId == id && comparesAsInteger (id))
            return juce::String (juce::roundToInt (value));

    return formatParameterValue (value);
}

bool DirtyTracker::valuesEqualForDirty (int index, float a, float b) const noexcept
{
    if (index < 0 || index >= numTrackedParameters)
        return std::abs (a - b) <= 1.0e-6f;

    // Equality is judged on plain values, not normalised ones. With a linear range of 0 to 1000
    // and whole numbers, 0.5 and 0.5003 become 500 and 500.3, which both round to 500 and are
    // equal.
    const auto* parameter = tracked[(size_t) index];
    if (parameter == nullptr)
        return std::abs (a - b) <= 1.0e-6f;

    const auto asInteger = comparesAsInteger (ids::tracked[(size_t) index]);
    return comparisonKey (asInteger, parameter->convertFrom0to1 (clampUnit (a)))
        == comparisonKey (asInteger, parameter->convertFrom0to1 (clampUnit (b)));
}

juce::String DirtyTracker::formatBaseline (const SlotBaseline& baseline)
{
    juce::StringArray texts;
    // Nine decimals keep the rounding error near 5e-10, well below the 1e-6 tolerance used for
    // missing parameters.
    for (auto value : baseline)
        texts.add (juce::String (value, 9));
    return texts.joinIntoString (",");
}

SlotBaseline DirtyTracker::parseBaseline (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");
    tokens.trim();
    // Dropping an empty token moves the later ones forward: "0.1,,0.3" fills entries 0 and 1.
    // Tokens beyond the tracked count are ignored.
    tokens.removeEmptyStrings();

    SlotBaseline values {};
    for (int i = 0; i < tokens.size() && i < numTrackedParameters; ++i)
        values[(size_t) i] = clampUnit (parseParameterText (tokens[i]));
    return values;
}
} // namespace zolv
