/*
 * Points the process's stderr at a temporary file for the lifetime of a scoped object, then
 * filters the captured text line by line and prints the rest to the real stderr. The destructor
 * ties the pieces together: it finds the plug-in's bundles by reading manifests, hands them to the
 * filter with the captured text, and only then swaps link names for bundle names. The filter
 * therefore sees paths as they were printed.
 */
#include "Lv2Complaints.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zolv::host
{
namespace
{
/** A path as a file: URI writes it: bytes other than letters, digits and "/-._~" as %XX. */
juce::String escapedPath (const juce::String& path)
{
    juce::String escaped;
    for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, so that a byte above 127 does not turn negative and print as eight hex digits:
        // "é" (C3 A9) becomes %C3%A9.
        const auto c = (unsigned char) *p;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 128)
            escaped << (char) c;
        else if (juce::String ("/-._~").containsChar ((juce::juce_wchar) c))
            escaped << (char) c;
        else
            escaped << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return escaped;
}

/** Whether a line names something inside the folder: by its path, or by its file: URI with or
    without escapes. */
bool namesSomethingIn (const juce::String& line, const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // The added slash keeps /lv2/a from matching /lv2/ab/x.ttl.
    for (const auto& name : { path, escapedPath (path) })
        if (line.contains (name + "/"))
            return true;
    return false;
}

bool namesSomethingInAny (const juce::String& line, const juce::Array<juce::File>& folders)
{
    return std::any_of (folders.begin(), folders.end(), [&] (const juce::File& folder) { return namesSomethingIn (line, folder); });
}

/** The URI in lilv's "plugin <URI>" (or "Plugin <URI>"), or nothing when the line names no plug-in. */
juce::String pluginNamedBy (const juce::String& line)
{
    const auto start = line.indexOfIgnoreCase ("plugin <");
    if (start < 0)
        return {};

    const auto uriStart = start + (int) std::strlen ("plugin <");
    const auto end = line.indexOfChar (uriStart, '>');
    // Also false when there is no closing bracket (end is -1) or nothing between the brackets.
    return end > uriStart ? line.substring (uriStart, end) : juce::String();
}
} // namespace

juce::StringArray complaintsAbout (const juce::String& captured, const juce::String& pluginUri,
                                   const juce::Array<juce::File>& pluginBundles,
                                   const juce::Array<juce::File>& foldersSearched)
{
    juce::StringArray lines, kept;
    lines.addLines (captured);

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;

        if (const auto named = pluginNamedBy (line); named.isNotEmpty() && named != pluginUri)
            continue;

        // The plug-in's bundles lie inside the searched folders, so their match has to override
        // the second test. With folder /l and bundle /l/a, a line on /l/a/x.ttl stays, one on
        // /l/b/x.ttl goes, and one without a path stays.
        if (namesSomethingInAny (line, pluginBundles) || ! namesSomethingInAny (line, foldersSearched))
            kept.add (line);
    }

    return kept;
}

juce::Array<juce::File> bundlesDeclaring (const juce::String& uri, const juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> bundles;
    for (const auto& folder : folders)
    {
        // Looks at direct subfolders only; a missing manifest reads as empty text and never
        // matches.
        for (const auto& bundle : folder.findChildFiles (juce::File::findDirectories, false, "*"))
            if (bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + uri + ">"))
                bundles.addIfNotAlreadyThere (bundle);
    }
    return bundles;
}

ScopedLv2Complaints::ScopedLv2Complaints (juce::String pluginUri, juce::Array<juce::File> foldersToSearch)
    : uri (std::move (pluginUri)), folders (std::move (foldersToSearch)),
      capture (juce::File::createTempFile (".lilv-complaints"))
{
    std::fflush (stderr);
    const auto captureFd = ::open (capture.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // savedStderr stays -1, which tells the destructor that stderr was not redirected.
    if (captureFd < 0)
        return;

    savedStderr = ::dup (STDERR_FILENO);
    if (savedStderr >= 0)
        ::dup2 (captureFd, STDERR_FILENO);
    ::close (captureFd);
}

void ScopedLv2Complaints::showLinkAs (const juce::File& link, const juce::File& bundle)
{
    linkNames.set (link.getFullPathName(), bundle.getFullPathName());
    linkNames.set (escapedPath (link.getFullPathName()), escapedPath (bundle.getFullPathName()));
}

ScopedLv2Complaints::~ScopedLv2Complaints()
{
    if (savedStderr >= 0)
    {
        // Flushed before the switch back, or buffered text would miss the capture and reach the
        // real stderr unfiltered.
        std::fflush (stderr);
        ::dup2 (savedStderr, STDERR_FILENO);
        ::close (savedStderr);

        // The manifests are read now, so the folders must still exist when this object ends.
        for (auto line : complaintsAbout (capture.loadFileAsString(), uri, bundlesDeclaring (uri, folders), folders))
        {
            for (const auto& link : linkNames.getAllKeys())
                line = line.replace (link, linkNames[link]);
            std::fprintf (stderr, "%s\n", line.toRawUTF8());
        }
        std::fflush (stderr);
    }

    capture.deleteFile();
}
} // namespace zolv::host
