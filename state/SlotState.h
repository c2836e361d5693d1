#pragma once

#include "DirtyTracker.h"
#include "engine/LearnProfile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace zolv
{
/** The preset reference every slot starts with and falls back to. */
inline constexpr const char* defaultPresetRef = "Factory/Default";

/** The two A/B states of one processor. The active slot's values are the live
    parameters; the other slot is parked as a binary XML block (a `ZOLVParams` tree
    without "Bypass" or "isStateA", plus its `LEARN_PROFILE`). Each slot also has a
    preset reference and, in the DirtyTracker, a baseline and a dirty flag.

    Everything runs on the message thread except parameterChanged(), which may run on
    the audio thread. Operations that change what the editor shows end by calling
    the notify hook. A block that does not parse as a slot never changes anything. */
class SlotState
{
public:
    /** How the slots reach the processor's learn profile and its editor notification. */
    struct Hooks
    {
        std::function<LearnProfile()> profileForSaving;
        std::function<void (const LearnProfile&)> loadProfile;
        std::function<void()> notifyEditor;
    };

    SlotState (juce::AudioProcessorValueTreeState& parameters, Hooks hooks);

    //==============================================================================
    bool isStateA() const noexcept { return stateAActive.load(); }
    int getActiveSlot() const noexcept { return isStateA() ? 0 : 1; }

    /** presetA / presetB: where the slot's values came from (folder, "/", name). */
    juce::String getPresetRef (int slot) const { return presetRefs[(size_t) clampSlot (slot)]; }
    /** Set directly by preset loading; no notification. */
    void setPresetRef (int slot, const juce::String& reference) { storePresetRef (clampSlot (slot), reference); }

    /** Which factory preset the slot's reference names (0..9, the programs hosts list), or -1.
        Safe on any thread: hosts may ask while another thread loads a preset. */
    int getFactoryProgram (int slot) const noexcept { return factoryPrograms[(size_t) clampSlot (slot)].load(); }

    /** Only stored here; the editor reads and toggles it. */
    bool getUiShortcutsEnabled() const noexcept { return uiShortcutsEnabled; }
    void setUiShortcutsEnabled (bool enabled) noexcept { uiShortcutsEnabled = enabled; }

    bool isDirty (int slot) const noexcept { return tracker.isDirty (slot); }
    bool hasBaseline (int slot) const noexcept { return tracker.hasBaseline (slot); }
    SlotBaseline getBaseline (int slot) const noexcept { return tracker.getBaseline (slot); }

    /** stateA / stateB as stored (the active one as of its last capture). */
    const juce::MemoryBlock& getStoredState (int slot) const noexcept { return blocks[(size_t) clampSlot (slot)]; }
    bool isSlotSeeded() const noexcept { return slotSeeded; }

    DirtyTracker& getDirtyTracker() noexcept { return tracker; }
    LearnProfile getLearnProfileForSaving() const;

    //==============================================================================
    void switchToA();
    void switchToB();

    /** Writes the live state into the slot. */
    void captureSlot (int slot);
    /** The slot's state as a block: a live capture if it is active. */
    juce::MemoryBlock readSlotState (int slot);
    /** Stores a slot state; applies it if the slot is active. False, changing nothing,
        unless the block is a valid slot state. */
    bool writeSlot (int slot, const juce::MemoryBlock& block);
    void setSlotInfo (int slot, const juce::String& presetRef, bool dirty, bool hasBaseline,
                      const std::vector<float>& values);
    bool copySlot (int from, int to);
    bool resetSlotToDefaults (int slot);
    bool isValidSlotState (const juce::MemoryBlock& block) const;

    void captureBaseline (int slot) { tracker.captureBaseline (slot); }
    void ensureBaseline (int slot);

    /** On the first prepare: the live values become the inactive slot, unless that slot
        already holds a state (a session restored before the first prepare). */
    void seedInactiveSlot();

    /** Makes a slot state live, keeping the live "Bypass" (or setting it to `bypass`,
        when given, in the same replacement). The learn profile is taken from the block,
        or cleared when it has none unless keepRestoredProfile. False, changing nothing,
        for an empty block or one that is not a `ZOLVParams` tree. */
    bool applySlotState (const juce::MemoryBlock& block, bool keepRestoredProfile,
                         std::optional<bool> bypass = std::nullopt);

    /** The live "Bypass": slots never hold it, the session document does. */
    bool isLiveBypassed() const;

    /** The parameter listener's work: may run on the audio thread, where it only
        compares values and sets atomic flags (the editor's own listener refreshes the
        dirty mark); on the message thread a changed flag also notifies the editor. */
    void parameterChanged (const juce::String& parameterId) noexcept;

    //==============================================================================
    /** Everything the session document stores about the slots. */
    struct Snapshot
    {
        std::array<juce::MemoryBlock, 2> blocks;
        bool isStateA = true;
        std::array<juce::String, 2> presetRefs;
        bool uiShortcutsEnabled = true;
        std::array<bool, 2> dirty {};
        std::array<bool, 2> hasBaseline {};
        std::array<SlotBaseline, 2> baselines {};
        /** The live "Bypass", when the document carries it; without it the live value stays. */
        std::optional<bool> bypass;
    };

    Snapshot getSnapshot() const;

    /** Adopts a restored session: the bookkeeping as given, then the root learn profile
        if there is one, then the active slot's state (its own profile overrides the
        root one; without either the profile is cleared) together with the bypass. The
        caller has checked that both blocks are empty or valid slot states. */
    void restore (const Snapshot& snapshot, const LearnProfile* rootProfile);

private:
    juce::MemoryBlock captureToBlock();
    void storePresetRef (int slot, const juce::String& reference);
    void setLiveBypass (bool bypassed);
    void notify() const;

    /** Changes made while the slot operations apply values are not the user's edits. */
    struct ScopedPause
    {
        explicit ScopedPause (DirtyTracker& t) : tracker (t) { tracker.pause(); }
        ~ScopedPause() { tracker.resume(); }
        DirtyTracker& tracker;
    };

    juce::AudioProcessorValueTreeState& parameters;
    Hooks hooks;
    DirtyTracker tracker;

    std::array<juce::MemoryBlock, 2> blocks;
    std::atomic<bool> stateAActive { true };
    bool slotSeeded = false;
    std::array<juce::String, 2> presetRefs { juce::String (defaultPresetRef), juce::String (defaultPresetRef) };
    std::array<std::atomic<int>, 2> factoryPrograms { 0, 0 };
    bool uiShortcutsEnabled = true;
};
} // namespace zolv
