/*
 * Maps preset references to files below one root folder and moves parameter state between those
 * files and the live tree. The constructor fixes the root and its two subfolders, and an empty
 * root leaves them empty, which the other methods test before touching the disk. Loading runs from
 * a bounded, checked read through the XML parser to readPresetXml. Saving runs from a cleaned name
 * through checkTarget and a temporary file to a replace. The factory presets take a similar path
 * from the embedded bytes, once per process, guarded by an atomic flag that all stores share.
 */
#include "PresetStore.h"

#include "presets/ParameterTree.h"
#include "presets/StrictUtf8.h"

#include "PresetXml.h"

#include "BinaryData.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <optional>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace zolv
{
namespace
{
    constexpr const char* companyFolderName = "Velgar";
    constexpr const char* presetsFolderName = "Presets";
    constexpr const char* factoryFolderName = "Factory";
    constexpr const char* userFolderName = "User";

    // Only the first store of the process installs the factory presets.
    std::atomic<int> factoryPresetsInstalled { 0 };

    // The exchange succeeds for a single caller even when stores are built on several threads at
    // once. It needs a local variable because a failed exchange writes the current value into it.
    bool claimFactoryInstallation()
    {
        auto expected = 0;
        return factoryPresetsInstalled.compare_exchange_strong (expected, 1);
    }

    /** folder / name, taking name literally: File::getChildFile would read a name
        starting with "~" as a home folder and leave the folder. */
    juce::File literalChild (const juce::File& folder, const juce::String& name)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
    }

    bool endsWithPresetExtension (const juce::String& text)
    {
        return text.endsWithIgnoreCase (PresetStore::presetExtension);
    }

    // Cuts the last four characters whatever they are, so callers first check the ending or pass a
    // name known to have it: "Kick.vel" gives "Kick".
    juce::String dropPresetExtension (const juce::String& text)
    {
        return text.dropLastCharacters ((int) std::strlen (PresetStore::presetExtension));
    }

    // Spaces and dots are stripped in one loop because they can alternate: "Kick. ." loses all
    // three trailing characters. Windows drops such endings from file names, so a kept one would
    // not match the file on disk.
    juce::String removeTrailingSpacesAndDots (juce::String text)
    {
        while (text.endsWithChar (' ') || text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);
        return text.trim();
    }

    // Windows reserves these names with or without an extension, so the text before the first dot
    // decides: "nul.txt" is refused as NUL. The port names need exactly one digit from 1 to 9, so
    // "COM1" is refused while "COM0" and "COM10" pass.
    bool isReservedDeviceName (const juce::String& name)
    {
        const auto stem = name.upToFirstOccurrenceOf (".", false, false).toUpperCase();
        if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
            return true;

        return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
               && stem[3] >= '1' && stem[3] <= '9';
    }

    /** A FIFO or a device named like a preset would block the reader or never end. */
    bool isRegularFile (const juce::File& file)
    {
       #if JUCE_WINDOWS
        return file.existsAsFile();
       #else
        // existsAsFile is true for anything that exists and is not a directory, so the mode has to
        // be tested as well. stat follows links, which lets a link to a regular file through.
        struct stat info;
        return file.existsAsFile() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
       #endif
    }

    /** The file's text, or nothing when it cannot be read or is too large to be a preset. */
    std::optional<juce::String> readPresetText (const juce::File& file)
    {
        // The type is tested before the file is opened, since merely opening a FIFO can block.
        if (! isRegularFile (file) || file.getSize() > PresetStore::maximumPresetFileBytes)
            return std::nullopt;

        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return std::nullopt;

        // The size is read again: the file may have grown since it was checked.
        juce::MemoryBlock bytes;
        // One byte more than the limit is enough to detect an oversized file without reading all
        // of it: 1048576 bytes pass, and a count of 1048577 is refused.
        const auto read = stream.readIntoMemoryBlock (bytes, (ssize_t) PresetStore::maximumPresetFileBytes + 1);
        if (read > (size_t) PresetStore::maximumPresetFileBytes || stream.getStatus().failed())
            return std::nullopt;

        // Broken UTF-8 or character references would corrupt the framework's strings.
        if (! isWellFormedXmlText (bytes.getData(), bytes.getSize()))
            return std::nullopt;

        // The cast to int cannot overflow, as the size was held to 1048576 bytes above.
        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }
} // namespace

//==============================================================================
PresetStore::PresetStore (juce::AudioProcessorValueTreeState& parametersToUse, const juce::String& productName)
    : PresetStore (parametersToUse,
                   [&productName]
                   {
                       // The lambda runs while the arguments of the delegated constructor are
                       // evaluated, before any member is set, so it works from productName alone.
                       const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
                       // Without a per-user folder there is nowhere safe to keep presets.
                       if (appData.getFullPathName().isEmpty() || productName.trim().isEmpty())
                           return juce::File();
                       return literalChild (literalChild (literalChild (appData, companyFolderName), productName.trim()),
                                            presetsFolderName);
                   }(),
                   FactoryInstall::oncePerProcess)
{
}

PresetStore::PresetStore (juce::AudioProcessorValueTreeState& parametersToUse, const juce::File& root,
                          FactoryInstall factoryInstall)
    : parameters (parametersToUse),
      presetRoot (root)
{
    // Without this test literalChild would build "/Factory" and "/User" style paths from an empty
    // root, and the folders would no longer compare equal to an empty File.
    if (presetRoot != juce::File())
    {
        factoryFolder = literalChild (presetRoot, factoryFolderName);
        userFolder = literalChild (presetRoot, userFolderName);
    }

    createFolders();

    // The mode is tested before the claim, so a store built with skip does not use up the one
    // installation of the process.
    if (factoryInstall == FactoryInstall::oncePerProcess && claimFactoryInstallation())
        installFactoryPresets();
}

void PresetStore::createFolders() const
{
    if (presetRoot == juce::File())
        return;

    // The root comes first because the other two folders lie inside it.
    for (const auto& folder : { presetRoot, factoryFolder, userFolder })
        folder.createDirectory(); // failures show later, when a save checks its target
}

//==============================================================================
juce::String PresetStore::normalisePresetRef (const juce::String& reference)
{
    // Backslashes are converted first so that the slash rules below see one kind of separator.
    auto r = reference.trim().replace ("\\", "/");
    if (endsWithPresetExtension (r))
        r = dropPresetExtension (r).trim();

    while (r.startsWithChar ('/'))
        r = r.substring (1);

    // One pass is not enough for longer runs: "User///Kick" becomes "User//Kick" and then
    // "User/Kick".
    while (r.contains ("//"))
        r = r.replace ("//", "/");

    return r;
}

juce::File PresetStore::resolvePreset (const juce::String& reference) const
{
    if (presetRoot == juce::File())
        return {};

    const auto r = normalisePresetRef (reference);
    // The text is refused rather than repaired, so a reference that tries to climb out of the root
    // or name a drive never becomes a path.
    if (r.isEmpty() || r.endsWithChar ('/') || r.contains ("..") || r.containsChar (':'))
        return {};

    const auto fileName = r + presetExtension;

    if (! r.containsChar ('/'))
    {
        for (const auto& folder : { userFolder, factoryFolder })
        {
            const auto candidate = literalChild (folder, fileName);
            // Existence is required here so that a name absent from the user folder falls through
            // to the factory folder. The parent test keeps the match directly inside the folder
            // being searched.
            if (candidate.getParentDirectory() == folder && candidate.existsAsFile())
                return candidate;
        }
        return {};
    }

    const auto file = literalChild (presetRoot, fileName);
    // A last check on the finished path, independent of the text rules above: "Factory/Default"
    // gives Factory/Default.vel below the root, and a path that ends up elsewhere gives an empty
    // File.
    return file.isAChildOf (presetRoot) ? file : juce::File();
}

namespace
{
    namespace fs = std::filesystem;

    /** Adds "relative/name" (without the extension) for every preset file below the
        folder. Walked here rather than by the framework's search: a name that is not
        UTF-8 (a file copied from another system, say) is skipped before any string is
        made of it. A folder already seen, reached again through a link, is not entered
        twice, so a link back up the tree cannot make the walk endless. */
    void collectPresets (const fs::path& folder, const std::string& relative, std::set<fs::path>& visited,
                         juce::StringArray& references)
    {
        const std::string_view extension (PresetStore::presetExtension);
        // The error_code overloads report failures instead of throwing. An error here ends the
        // walk of this folder and keeps the references gathered so far.
        std::error_code error;
        for (fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error), end;
             ! error && it != end; it.increment (error))
        {
            const auto name = it->path().filename().string();
            if (! isStrictUtf8 (name))
                continue;

            // A separate code for each entry, so that one unreadable entry is passed over without
            // ending the loop.
            std::error_code statusError;
            if (it->is_directory (statusError))
            {
                // The canonical path is what identifies a folder, since a link and its target have
                // different paths. A folder reachable by two routes is listed under the route met
                // first.
                const auto canonical = fs::canonical (it->path(), statusError);
                // The relative path grows with the depth: User/Drums/Snare 1.vel is reached with
                // "User/Drums/", and cutting 4 of the name's 11 characters leaves
                // "User/Drums/Snare 1". The ending is compared with exact case here, unlike in
                // normalisePresetRef.
                if (! statusError && visited.insert (canonical).second)
                    collectPresets (it->path(), relative + name + "/", visited, references);
            }
            else if (it->is_regular_file (statusError) && name.size() > extension.size()
                     && std::string_view (name).substr (name.size() - extension.size()) == extension)
            {
                // Only files in a folder of the root are presets.
                if (! relative.empty())
                    references.add (juce::String::fromUTF8 ((relative + name.substr (0, name.size() - extension.size())).c_str()));
            }
        }
    }
} // namespace

juce::StringArray PresetStore::listPresets() const
{
    juce::StringArray references;
    if (presetRoot == juce::File() || ! presetRoot.isDirectory())
        return references;

    const fs::path root (presetRoot.getFullPathName().toStdString());
    std::error_code error;
    std::set<fs::path> visited;
    // The root is marked as visited before the walk starts, so a link inside it that points back
    // to it is not entered.
    if (const auto canonicalRoot = fs::canonical (root, error); ! error)
        visited.insert (canonicalRoot);
    collectPresets (root, {}, visited, references);

    // Directory iteration has no defined order; sorting with case respected makes the result
    // repeatable.
    references.sort (false);
    return references;
}

juce::String PresetStore::displayNameOf (const juce::String& reference)
{
    // A slash at the very end would leave an empty name to display, so the reference is then
    // returned whole.
    const auto slash = reference.lastIndexOfChar ('/');
    if (slash < 0 || slash == reference.length() - 1)
        return reference;
    return reference.substring (slash + 1);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetStore::readPresetFile (const juce::File& file)
{
    const auto text = readPresetText (file);
    if (! text.has_value())
        return {};

    // Parsed from text alone, so that a document type declaration cannot pull in
    // other files.
    return juce::XmlDocument::parse (*text);
}

bool PresetStore::loadPresetFile (const juce::File& file)
{
    const auto xml = readPresetFile (file);
    // A file that gave no XML stops here, before the parameters are touched. afterLoad is passed
    // on instead of called, because readPresetXml decides whether the root is accepted.
    return xml != nullptr && readPresetXml (*xml, parameters, afterLoad);
}

//==============================================================================
juce::String PresetStore::sanitisePresetName (const juce::String& name)
{
    // Cleans in a fixed order: extension, forbidden characters, repeated spaces, then the ends.
    // "Kick: Tight?.vel" becomes "Kick: Tight?", then "Kick  Tight ", then "Kick Tight ", and
    // finally "Kick Tight".
    auto s = name.trim();
    if (endsWithPresetExtension (s))
        s = dropPresetExtension (s).trim();

    juce::String replaced;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Forbidden characters turn into spaces instead of vanishing, so that "A/B" becomes "A B"
        // and not "AB". This covers both separators, so the result cannot name a subfolder.
        const auto isForbidden = c < 32 || juce::String ("\"*/:<>?\\|").containsChar (c);
        replaced += isForbidden ? juce::juce_wchar (' ') : c;
    }
    s = replaced;

    while (s.contains ("  "))
        s = s.replace ("  ", " ");

    s = removeTrailingSpacesAndDots (s);
    // A leading "." would hide the file on Linux and a leading "~" reads as a home
    // folder to shells and file dialogs: neither makes a name a user can find again.
    if (s.isEmpty() || s.startsWithChar ('.') || s.startsWithChar ('~'))
        return {};

    constexpr int maximumLength = 64;
    // The cut can land just after a space or a dot, so the end is stripped again. The limit counts
    // characters without the extension.
    if (s.length() > maximumLength)
        s = removeTrailingSpacesAndDots (s.substring (0, maximumLength).trim());

    // Tested last, on the name in the form that will be used for the file.
    if (isReservedDeviceName (s))
        return {};

    return s;
}

PresetResult PresetStore::checkTarget (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    if (file == juce::File() || (! folder.isDirectory() && folder.createDirectory().failed()))
        return PresetResult::fail (PresetError::folderError);

    // An existing file is probed itself, as it can be read-only inside a writable folder; for a
    // new file the folder's permission decides.
    const auto probe = file.existsAsFile() ? file : folder;
    if (! probe.hasWriteAccess())
        return PresetResult::fail (PresetError::noWriteAccess);

    return PresetResult::ok();
}

PresetResult PresetStore::writeStateToFile (const juce::File& file)
{
    if (auto checked = checkTarget (file); checked.failed())
        return checked;

    auto xml = createParameterTreeXml (parameters);
    if (xml == nullptr)
        return PresetResult::fail (PresetError::serialiseError);

    // The hook runs on the finished XML and before any file is opened, so whatever it adds is part
    // of the same write.
    if (beforeSave)
        beforeSave (*xml);

    // The temporary file deletes itself on every way out unless it has been moved
    // over the target.
    juce::TemporaryFile temporary (file);
    {
        // The inner scope closes the stream before the replace below; Windows does not let an open
        // file be moved over another.
        juce::FileOutputStream stream (temporary.getFile(), 32768);
        if (! stream.openedOk())
            return PresetResult::fail (PresetError::tempFileError);

        xml->writeTo (stream, juce::XmlElement::TextFormat());
        // The stream buffers its output, so a full disk may show only when the buffer is flushed.
        // The status is therefore read after the flush.
        stream.flush();
        if (stream.getStatus().failed())
            return PresetResult::fail (PresetError::writeError);
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return PresetResult::fail (PresetError::commitError);

    // The replace reported success, but the target is looked at once more, so a missing or empty
    // file is not reported as saved.
    if (! file.existsAsFile() || file.getSize() <= 0)
        return PresetResult::fail (PresetError::commitError, PresetResult::commitMissingMessage);

    return PresetResult::ok();
}

PresetResult PresetStore::saveUserPresetFile (const juce::String& name)
{
    const auto sanitised = sanitisePresetName (name);
    if (sanitised.isEmpty())
        return PresetResult::fail (PresetError::invalidName);

    if (userFolder == juce::File())
        return PresetResult::fail (PresetError::folderError);

    return writeStateToFile (literalChild (userFolder, sanitised + presetExtension));
}

PresetResult PresetStore::saveUserPreset (const juce::String& name, juce::String& reference)
{
    // Cleared first so that no early return leaves the caller with an old reference.
    reference.clear();

    const auto sanitised = sanitisePresetName (name);
    if (sanitised.isEmpty())
        return PresetResult::fail (PresetError::invalidName);

    auto result = saveUserPresetFile (sanitised);
    if (result.wasOk())
        reference = juce::String (userFolderName) + "/" + sanitised;
    return result;
}

//==============================================================================
const std::array<const char*, 10>& PresetStore::getFactoryPresetFileNames()
{
    // The position in this array is the index that factoryReference and factoryProgramOf use, so
    // reordering it changes which preset a number means: 3 is "Factory/Kick Super Tight".
    static const std::array<const char*, 10> names {
        "Default.vel",
        "Kick Natural Decay.vel",
        "Kick Starting Point.vel",
        "Kick Super Tight.vel",
        "Snare Natural Decay.vel",
        "Snare Starting Point.vel",
        "Snare Super Tight.vel",
        "Toms Natural Decay.vel",
        "Toms Starting Point.vel",
        "Toms Super Tight.vel",
    };
    return names;
}

juce::String PresetStore::resourceNameFor (const juce::String& fileName)
{
    juce::String name;
    for (auto p = fileName.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The embedded data is looked up by C++ identifier, not by file name, and an identifier
        // cannot hold spaces or dots or start with a digit: "808 Kick.vel" gives "_808_Kick_vel".
        name += juce::CharacterFunctions::isLetterOrDigit (c) ? c : juce::juce_wchar ('_');
    }

    if (name.isNotEmpty() && juce::CharacterFunctions::isDigit (name[0]))
        name = "_" + name;

    return name;
}

juce::String PresetStore::factoryReference (int index)
{
    const auto& names = getFactoryPresetFileNames();
    if (! juce::isPositiveAndBelow (index, (int) names.size()))
        return {};
    return "Factory/" + dropPresetExtension (names[(size_t) index]);
}

int PresetStore::factoryProgramOf (const juce::String& reference)
{
    // Only the outer spaces are forgiven. The comparison is exact, so "factory/default" and
    // "Factory/Default.vel" both give -1.
    const auto trimmed = reference.trim();
    for (int index = 0; index < (int) getFactoryPresetFileNames().size(); ++index)
        if (trimmed == factoryReference (index))
            return index;
    return -1;
}

const char* PresetStore::getFactoryPresetData (const juce::String& fileName, int& size)
{
    size = 0;
    const auto* data = BinaryData::getNamedResource (resourceNameFor (fileName).toRawUTF8(), size);
    if (data == nullptr)
        size = 0;
    return data;
}

void PresetStore::installFactoryPresets() const
{
    if (factoryFolder == juce::File())
        return;

    // Each result is dropped, so one preset that cannot be written does not keep the rest from
    // being installed.
    for (const auto* fileName : getFactoryPresetFileNames())
        installFactoryPreset (fileName, literalChild (factoryFolder, fileName));
}

bool PresetStore::installFactoryPreset (const juce::String& fileName, const juce::File& target)
{
    int size = 0;
    const auto* data = getFactoryPresetData (fileName, size);
    if (data == nullptr || size <= 0 || target == juce::File())
        return false;

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;

    // An existing target that is read-only is left alone even when its folder would allow the
    // replace.
    if (! (target.exists() ? target.hasWriteAccess() : folder.hasWriteAccess()))
        return false;

    // As File::replaceWithData, except that a short write is noticed before the
    // partial file could replace a good one.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile(), 8192);
        if (! stream.openedOk() || ! stream.write (data, (size_t) size))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    // Success needs the replace to work and the file on disk to have exactly the embedded size.
    // The tests run left to right, so the size is read after the move.
    return temporary.overwriteTargetFileWithTemporary() && target.existsAsFile() && target.getSize() == size;
}
} // namespace zolv
