#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace zolv::test
{
/** A uniquely named folder under the system's temporary folder, removed with
    everything in it. Readable by all, so tests that drop privileges can use it. */
struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& prefix = "zolv-test")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + "-" + juce::Uuid().toDashedString()))
    {
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
} // namespace zolv::test
