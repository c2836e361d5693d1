#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zolv
{
class PresetStore;

/** The editor's list of installed presets, in natural order ignoring case ("Preset 2"
    before "Preset 10"). Never empty once loaded: without any file it holds the single
    entry "Factory/Default".

    References are matched exactly first and ignoring case only as a fallback: Linux
    file names are case-sensitive, so "User/My Preset" and "User/my preset" are two
    presets that must not be mistaken for each other. */
class PresetList
{
public:
    struct Entry
    {
        juce::String reference;     // "Factory/Default", "User/Drums/Snare 1"
        juce::String displayName;   // the text after the last "/"
        bool isFactory = false;
    };

    /** Reads the store's folders again. */
    void refresh (const PresetStore& store);
    /** Loads the list if it has not been loaded yet. */
    void ensureLoaded (const PresetStore& store);

    bool isLoaded() const noexcept { return loaded; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    bool isEmpty() const noexcept { return entries.empty(); }

    /** The index of the entry with exactly this reference, else of the first one equal
        ignoring case, else -1. */
    int indexOf (const juce::String& reference) const;

    /** The reference `direction` steps (-1 or +1) from `current`, wrapping at both ends;
        a reference not in the list counts as the first entry. Empty for an empty list. */
    juce::String step (const juce::String& current, int direction) const;

    /** Replaces the entries (tests, and callers that list presets themselves). */
    void setReferences (const juce::StringArray& references);

    /** Natural order ignoring case, as the list and the browser sort. */
    static int compareNaturalIgnoringCase (const juce::String& a, const juce::String& b);

private:
    std::vector<Entry> entries;
    bool loaded = false;
};
} // namespace zolv
