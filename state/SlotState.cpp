/*
 * Keeps two parameter states, with the active one living in the parameters and the other parked as
 * a binary block. A switch captures the live values into the slot being left, applies the other
 * block, and only then flips the active flag. Every incoming block is parsed and its tree type
 * checked before anything changes, and values are normalised before they go live or are stored.
 * Tracking is paused while values are applied, so that loading does not look like editing. Writing
 * a slot judges its dirty flag against the old baseline, so operations that bring new bookkeeping
 * set it after the write.
 */
#include "SlotState.h"

#include "presets/ParameterTree.h"
#include "presets/PresetStore.h"
#include "presets/PresetXml.h"
#include "engine/ParameterIds.h"

namespace zolv
{
namespace
{
/** A slot block as a tree without "isStateA" and "Bypass"; invalid if it does not parse. */
juce::ValueTree slotTreeOf (const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return {};

    auto xml = parseBinaryXml (block);
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    stripSlotTree (tree);
    return tree;
}

/** The tree's "Bypass" `PARAM` set to on or off, added if it has none. */
void setBypassValue (juce::ValueTree& tree, bool bypassed)
{
    // A ValueTree is a shared handle, so setting the property on `param` changes the tree it
    // belongs to. Passing no undo manager keeps these writes out of the undo history.
    auto param = findParam (tree, ids::bypass);
    if (! param.isValid())
    {
        param = juce::ValueTree (treeIds::param);
        param.setProperty (treeIds::id, ids::bypass, nullptr);
        tree.appendChild (param, nullptr);
    }
    param.setProperty (treeIds::value, bypassed ? 1.0 : 0.0, nullptr);
}
} // namespace

SlotState::SlotState (juce::AudioProcessorValueTreeState& parametersToUse, Hooks hooksToUse)
    : parameters (parametersToUse), hooks (std::move (hooksToUse)), tracker (parametersToUse)
{
}

LearnProfile SlotState::getLearnProfileForSaving() const
{
    // Hooks are optional; without this one a default-constructed profile is saved.
    return hooks.profileForSaving != nullptr ? hooks.profileForSaving() : LearnProfile {};
}

void SlotState::notify() const
{
    if (hooks.notifyEditor != nullptr)
        hooks.notifyEditor();
}

void SlotState::storePresetRef (int slot, const juce::String& reference)
{
    // Expects a slot already clamped to 0 or 1. The program number is derived here, together with
    // the text, so that other threads can read an atomic integer instead of a string that may be
    // changing.
    presetRefs[(size_t) slot] = reference;
    factoryPrograms[(size_t) slot] = PresetStore::factoryProgramOf (reference);
}

bool SlotState::isLiveBypassed() const
{
    const auto* bypass = parameters.getRawParameterValue (ids::bypass);
    return bypass != nullptr && bypass->load() > 0.5f;
}

void SlotState::setLiveBypass (bool bypassed)
{
    // The host is told only about a real change, and the pause keeps the resulting parameter
    // callback from updating the dirty flag.
    if (auto* bypass = parameters.getParameter (ids::bypass); bypass != nullptr && isLiveBypassed() != bypassed)
    {
        const ScopedPause pause (tracker);
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    }
}

//==============================================================================
juce::MemoryBlock SlotState::captureToBlock()
{
    auto tree = copyLiveTree (parameters);
    stripSlotTree (tree);

    juce::MemoryBlock block;
    if (auto xml = tree.createXml())
    {
        // The profile comes from the hook because it is not a parameter; a block without it would
        // clear the profile when the slot is applied again.
        writeLearnProfileXml (*xml, getLearnProfileForSaving());
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    }
    return block;
}

void SlotState::captureSlot (int slot)
{
    // A failed capture gives an empty block, and the slot then keeps its previous state.
    auto block = captureToBlock();
    if (! block.isEmpty())
        blocks[(size_t) clampSlot (slot)] = std::move (block);
}

juce::MemoryBlock SlotState::readSlotState (int slot)
{
    slot = clampSlot (slot);
    // The stored block of the active slot is only as recent as its last capture, so the live state
    // is read instead.
    if (slot == getActiveSlot())
        return captureToBlock();

    const auto& stored = blocks[(size_t) slot];
    // Parsing and writing the block again drops any "Bypass" or "isStateA" it carries. A block
    // that does not parse is returned unchanged, and copySlot() rejects it afterwards.
    const auto tree = slotTreeOf (stored);
    if (! tree.isValid())
        return stored;

    auto normalised = treeToBinary (tree);
    return normalised.isEmpty() ? stored : normalised;
}

bool SlotState::isValidSlotState (const juce::MemoryBlock& block) const
{
    const auto tree = slotTreeOf (block);
    return tree.isValid() && tree.getType() == parameters.state.getType();
}

bool SlotState::applySlotState (const juce::MemoryBlock& block, bool keepRestoredProfile, std::optional<bool> bypass)
{
    if (block.isEmpty())
        return false;

    const auto xml = parseBinaryXml (block);
    if (xml == nullptr)
        return false;

    // A tree of another kind would leave the parameters as they are but become the live
    // tree that every later capture and preset copies.
    auto newTree = juce::ValueTree::fromXml (*xml);
    if (! newTree.isValid() || newTree.getType() != parameters.state.getType())
        return false;

    // The live tree is copied first because the bypass is carried over from it. Stripping precedes
    // carrying, so a "Bypass" inside the block cannot win, and an explicit `bypass` argument is
    // applied last to override both.
    const auto oldTree = copyLiveTree (parameters);
    stripSlotTree (newTree);
    carryBypass (oldTree, newTree);
    if (bypass.has_value())
        setBypassValue (newTree, *bypass);

    // The profile is left alone in just one case: the block has none and keepRestoredProfile is
    // true. Otherwise the hook receives whatever the block yields.
    if (hasLearnProfileXml (*xml) || ! keepRestoredProfile)
        if (hooks.loadProfile != nullptr)
            hooks.loadProfile (readLearnProfileXml (*xml));

    removeChildrenOfType (newTree, learnProfileTag);
    normaliseParameterValues (newTree, parameters);

    {
        // Replacing the tree triggers parameter callbacks. During a slot switch the active flag
        // still names the slot being left, so without the pause the new values would be compared
        // with the wrong baseline.
        const ScopedPause pause (tracker);
        replaceLiveTree (parameters, newTree);
    }

    notify();
    return true;
}

//==============================================================================
void SlotState::switchToB()
{
    // Without this return, slot A would be overwritten with the live values of B.
    if (! isStateA())
        return;

    // The capture must come first, because applying the other block replaces the live values.
    captureSlot (0);
    // An empty or unusable block changes nothing, so the new slot then starts from the values
    // already live.
    applySlotState (blocks[1], false);
    stateAActive.store (false);
    // applySlotState() has already notified, but before the flag changed; this second call lets
    // the editor read the slot that is now active.
    notify();
}

void SlotState::switchToA()
{
    if (isStateA())
        return;

    // Same order as in switchToB(): save the slot being left, apply the other, then flip the flag.
    captureSlot (1);
    applySlotState (blocks[0], false);
    stateAActive.store (true);
    notify();
}

bool SlotState::writeSlot (int slot, const juce::MemoryBlock& block)
{
    slot = clampSlot (slot);

    auto tree = slotTreeOf (block);
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return false;

    // Normalising comes before writing the block, so the stored state and the dirty comparison
    // below use the same values.
    normaliseParameterValues (tree, parameters);
    auto stored = treeToBinary (tree);
    if (stored.isEmpty())
        return false;

    blocks[(size_t) slot] = stored;
    // Compares with the baseline the slot already has; a caller that replaces the baseline calls
    // setSlotInfo() afterwards.
    tracker.setDirtyFromTree (slot, tree);
    notify();

    // The active slot's block always brings its own learn profile, or clears it.
    if (slot == getActiveSlot())
        applySlotState (stored, false);

    return true;
}

void SlotState::setSlotInfo (int slot, const juce::String& presetRef, bool dirty, bool hasBaseline,
                             const std::vector<float>& values)
{
    slot = clampSlot (slot);
    // A blank reference becomes the default one; any other text is stored as given, including
    // surrounding spaces.
    storePresetRef (slot, presetRef.trim().isEmpty() ? juce::String (defaultPresetRef) : presetRef);
    tracker.setSlotInfo (slot, dirty, hasBaseline, values);
    notify();
}

bool SlotState::copySlot (int from, int to)
{
    from = clampSlot (from);
    to = clampSlot (to);
    if (from == to)
        return true;

    const auto block = readSlotState (from);
    if (! isValidSlotState (block))
        return false;

    // The source's bookkeeping is read before the target is written, since that write can replace
    // live values and call the hooks.
    const auto baseline = tracker.getBaseline (from);
    const auto reference = presetRefs[(size_t) from].trim();
    const auto dirty = tracker.isDirty (from);
    const auto hasBaseline = tracker.hasBaseline (from);

    if (! writeSlot (to, block))
        return false;

    // Has to follow writeSlot(), which set the target's dirty flag against its old baseline; here
    // the flag and baseline of the source replace both.
    setSlotInfo (to, reference, dirty, hasBaseline, { baseline.begin(), baseline.end() });
    return true;
}

bool SlotState::resetSlotToDefaults (int slot)
{
    slot = clampSlot (slot);
    auto tree = copyLiveTree (parameters);

    // A std::function rather than a plain lambda, because it calls itself to reach parameters
    // nested at any depth.
    std::function<void (juce::ValueTree)> setDefaults = [&] (juce::ValueTree node)
    {
        for (auto child : node)
        {
            if (child.hasType (treeIds::param))
            {
                if (auto* parameter = parameters.getParameter (child[treeIds::id].toString()))
                {
                    // The default is normalised, while the tree holds plain values, so it is
                    // converted and then snapped to a value the range allows.
                    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
                    const auto value = parameter->getNormalisableRange().snapToLegalValue (parameter->convertFrom0to1 (normalised));
                    child.setProperty (treeIds::value, (double) value, nullptr);
                }
            }
            setDefaults (child);
        }
    };
    setDefaults (tree);

    stripSlotTree (tree);
    const auto block = treeToBinary (tree);
    if (block.isEmpty())
        return false;

    // "Bypass" was stripped from the tree, so its baseline entry takes the live value and a
    // bypassed plug-in does not make the reset slot dirty.
    const auto values = tracker.normalisedValuesOf (tree);
    if (! writeSlot (slot, block))
        return false;

    setSlotInfo (slot, defaultPresetRef, false, true, { values.begin(), values.end() });
    return true;
}

void SlotState::ensureBaseline (int slot)
{
    // An existing baseline, such as a restored one, is kept. A new one is taken from the live
    // parameters whichever slot is named, so it describes the active slot's values.
    if (! tracker.hasBaseline (slot))
        tracker.captureBaseline (slot);
}

void SlotState::seedInactiveSlot()
{
    if (slotSeeded)
        return;

    // Runs once: both slots then hold the same values, and the first switch has a state to apply.
    captureSlot (isStateA() ? 1 : 0);
    slotSeeded = true;
}

//==============================================================================
void SlotState::parameterChanged (const juce::String& parameterId) noexcept
{
    // Checked before any comparison, so changes made by slot operations or just after a preset
    // load leave the flag as it is.
    if (tracker.isPaused() || tracker.isSuppressed())
        return;

    if (DirtyTracker::trackedIndexOf (parameterId) < 0)
        return;

    // Off the message thread only the atomic flag changes: telling the editor would
    // post a message, which may lock.
    if (tracker.updateDirty (getActiveSlot()) && juce::MessageManager::existsAndIsCurrentThread())
        notify();
}

//==============================================================================
SlotState::Snapshot SlotState::getSnapshot() const
{
    Snapshot s;
    // Copies the blocks as stored, without a fresh capture, so the active slot's block dates from
    // its last captureSlot() or writeSlot(). `bypass` stays unset here for the caller to fill in.
    s.blocks = blocks;
    s.isStateA = isStateA();
    s.presetRefs = presetRefs;
    s.uiShortcutsEnabled = uiShortcutsEnabled;
    for (int slot = 0; slot < 2; ++slot)
    {
        s.dirty[(size_t) slot] = tracker.isDirty (slot);
        s.hasBaseline[(size_t) slot] = tracker.hasBaseline (slot);
        s.baselines[(size_t) slot] = tracker.getBaseline (slot);
    }
    return s;
}

void SlotState::restore (const Snapshot& s, const LearnProfile* rootProfile)
{
    blocks = s.blocks;
    for (int slot = 0; slot < 2; ++slot)
        storePresetRef (slot, s.presetRefs[(size_t) slot]);
    uiShortcutsEnabled = s.uiShortcutsEnabled;
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto& baseline = s.baselines[(size_t) slot];
        // The flags are taken as given instead of being recomputed, so a slot saved as dirty
        // returns as dirty.
        tracker.setSlotInfo (slot, s.dirty[(size_t) slot], s.hasBaseline[(size_t) slot], { baseline.begin(), baseline.end() });
    }

    // Loaded before the slot state, so a profile inside the active block can override it; the
    // non-null root profile then makes applySlotState() keep it when the block has none.
    if (rootProfile != nullptr && hooks.loadProfile != nullptr)
        hooks.loadProfile (*rootProfile);

    // Set before the apply, because getActiveSlot() selects the block to load.
    stateAActive.store (s.isStateA);
    // A successful apply sets the bypass together with the other values. An empty active block
    // makes it return false, and the restored bypass is then set on its own.
    if (! applySlotState (blocks[(size_t) getActiveSlot()], rootProfile != nullptr, s.bypass) && s.bypass.has_value())
        setLiveBypass (*s.bypass);

    // The restored inactive slot must survive the first prepare.
    if (! blocks[(size_t) (1 - getActiveSlot())].isEmpty())
        slotSeeded = true;

    notify();
}
} // namespace zolv
