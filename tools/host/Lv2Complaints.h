#pragma once

// lilv, inside JUCE's LV2 host, reads every bundle in the folders it is given and in the ones
// JUCE always adds (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2), and prints to stderr what it
// finds wrong with any of them: a broken bundle somewhere on the machine would speak for the
// plug-in under test. zolv-host keeps only what concerns the plug-in it loads.

#include <juce_core/juce_core.h>

namespace zolv::host
{
/** The lines of captured that concern the plug-in: those that name one of its bundles (a path
    or a file: URI inside one), and those that name nothing inside the folders searched. A line
    naming only something else in those folders (another bundle) is dropped, and so is one naming
    another plug-in by its URI (lilv's "Reloading plugin <...>" for every plug-in of a folder it
    reads twice, when LV2_PATH lists one JUCE reads anyway). */
juce::StringArray complaintsAbout (const juce::String& captured, const juce::String& pluginUri,
                                   const juce::Array<juce::File>& pluginBundles,
                                   const juce::Array<juce::File>& foldersSearched);

/** The bundles in these folders whose manifest.ttl declares the URI. */
juce::Array<juce::File> bundlesDeclaring (const juce::String& uri, const juce::Array<juce::File>& folders);

/** While it lives, whatever the process writes to stderr goes to a temporary file. At its end
    stderr is back, and the captured lines that concern the plug-in (complaintsAbout the bundles
    that declare the URI in the folders given) are written to it. Not for use on two threads at
    once: stderr is one for the whole process. */
class ScopedLv2Complaints
{
public:
    ScopedLv2Complaints (juce::String pluginUri, juce::Array<juce::File> foldersToSearch);
    ~ScopedLv2Complaints();

    /** Lines naming the link (a bundle linked into a private folder) name the bundle instead. */
    void showLinkAs (const juce::File& link, const juce::File& bundle);

    ScopedLv2Complaints (const ScopedLv2Complaints&) = delete;
    ScopedLv2Complaints& operator= (const ScopedLv2Complaints&) = delete;

private:
    juce::String uri;
    juce::Array<juce::File> folders;
    juce::File capture;
    juce::StringPairArray linkNames;
    int savedStderr = -1;
};
} // namespace zolv::host
