#include "editor/ManualLocation.h"

#include "editor/WebLinks.h"

namespace zolv
{
juce::File findInstalledManual (const juce::File& binary, const juce::Array<juce::File>& fallbackPrefixes)
{
    const auto manualBelow = [] (const juce::File& prefix) { return prefix.getChildFile (installedManualPath); };

    if (binary != juce::File())
    {
        // Every folder above the binary, up to the root (whose parent is itself).
        for (auto folder = binary.getParentDirectory();; folder = folder.getParentDirectory())
        {
            if (const auto candidate = manualBelow (folder); candidate.existsAsFile())
                return candidate;

            if (folder.getParentDirectory() == folder)
                break;
        }
    }

    for (const auto& prefix : fallbackPrefixes)
        if (const auto candidate = manualBelow (prefix); candidate.existsAsFile())
            return candidate;

    return {};
}

juce::URL manualAddress()
{
    // On Linux this is the file holding this code: the plug-in's .so inside its
    // bundle when loaded by a host, the executable for the standalone app.
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // A normal user's install puts it in ~/.local; a plug-in in ~/.vst3 or ~/.lv2 finds it there.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto installed = findInstalledManual (binary, { home.getChildFile (".local"), juce::File ("/usr/local"), juce::File ("/usr") });

    if (installed.existsAsFile())
        return juce::URL (installed);

    return juce::URL (links::manual);
}
} // namespace zolv
