#pragma once

#include "PresetResult.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace zolv
{
/** The preset files on disk: the folders below the preset root, the factory presets
    installed from the embedded resources, and references, listing, loading and
    saving. A reference names a file below the root by folder, "/" and name without
    ".vel" ("Factory/Kick Super Tight", "User/Drums/Snare 1"); a bare name is looked
    up in the user folder, then in the factory folder.

    Nothing outside the preset root is ever named by a reference, and files are only
    written through a temporary file beside the target and an atomic replace, so a
    failed save leaves an existing preset as it was. Message thread only. */
class PresetStore
{
public:
    /** Whether constructing a store installs the factory presets. */
    enum class FactoryInstall
    {
        oncePerProcess, // only the first store of the process installs them
        skip
    };

    /** The plug-in's store: the root is the user's application data folder /
        "Velgar" / productName / "Presets". The three folders are created, and the
        first store of the process installs the factory presets. */
    PresetStore (juce::AudioProcessorValueTreeState& parameters, const juce::String& productName);

    /** A store on a root of the caller's choosing (tools, tests). */
    PresetStore (juce::AudioProcessorValueTreeState& parameters, const juce::File& presetRoot,
                 FactoryInstall factoryInstall = FactoryInstall::oncePerProcess);

    /** Called with a preset's XML just before it is written (the owner appends the
        learn profile). */
    std::function<void (juce::XmlElement&)> beforeSave;

    /** Called with a preset's XML when a load has been accepted, before the parameters
        are replaced (the owner reads the learn profile and tells the editor). */
    std::function<void (const juce::XmlElement&)> afterLoad;

    /** The root, or an empty File when no application data folder could be found;
        such a store lists nothing, resolves nothing and refuses to save. */
    const juce::File& getPresetRoot() const noexcept { return presetRoot; }
    const juce::File& getFactoryFolder() const noexcept { return factoryFolder; }
    const juce::File& getUserFolder() const noexcept { return userFolder; }

    //==============================================================================
    /** The preset file a reference names, or an empty File. A reference with a folder
        is not checked for existence; a bare name is found only if it exists (the user
        folder shadows the factory folder). References that are empty, end in "/",
        contain ".." or ":", or would leave the root give no file. Names are taken
        literally: a leading "~" is a file name, never a home folder. */
    juce::File resolvePreset (const juce::String& reference) const;

    /** Applies a preset file to the live parameters as readPresetXml does: every
        parameter in the file, "Bypass" included, with afterLoad receiving the XML
        first. Returns false, changing nothing, for a missing or oversized file, a file
        that is not XML, or a root other than the parameter tree's type. */
    bool loadPresetFile (const juce::File& file);

    /** A preset file's XML as loadPresetFile reads it, or nullptr for a missing or
        oversized file or one that is not XML. Nothing is applied. */
    static std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

    /** The references of every ".vel" file in a folder below the root, in plain
        character order. Files lying directly in the root are not listed. */
    juce::StringArray listPresets() const;

    /** Saves the live state as User/<sanitised name>. On success reference is
        "User/" + the sanitised name; otherwise it is empty. */
    PresetResult saveUserPreset (const juce::String& name, juce::String& reference);

    /** Saves the live state to the user folder under the sanitised name. */
    PresetResult saveUserPresetFile (const juce::String& name);

    /** Writes the live state to file through a temporary file beside it and an atomic
        replace. On failure an existing file is left untouched. */
    PresetResult writeStateToFile (const juce::File& file);

    /** Creates the file's folder if needed and checks that the file (when it exists)
        or its folder is writable. */
    static PresetResult checkTarget (const juce::File& file);

    //==============================================================================
    /** Writes the ten factory presets into the factory folder, replacing what is
        there; other files in the folder are left alone. Failures are ignored. */
    void installFactoryPresets() const;

    /** Writes one embedded factory preset to target with an atomic replace; true when
        the target then holds all of its bytes. */
    static bool installFactoryPreset (const juce::String& fileName, const juce::File& target);

    /** The bytes embedded for a factory preset file name, or nullptr with size 0. */
    static const char* getFactoryPresetData (const juce::String& fileName, int& size);

    /** The factory preset file names, "Default.vel" first. */
    static const std::array<const char*, 10>& getFactoryPresetFileNames();

    /** "Factory/" and the name of a factory preset: the reference the window loads it by. */
    static juce::String factoryReference (int index);

    /** The factory preset a reference names exactly (its index in the file names), or -1. */
    static int factoryProgramOf (const juce::String& reference);

    //==============================================================================
    /** "Kick Super Tight.vel" gives "Kick_Super_Tight_vel": every character that is
        not a letter or digit becomes "_", and a leading digit gets a "_" before it. */
    static juce::String resourceNameFor (const juce::String& fileName);

    /** Trims, turns "\\" into "/", drops a ".vel" ending (any case), leading "/" and
        doubled "/". */
    static juce::String normalisePresetRef (const juce::String& reference);

    /** A name that is safe as a file name on every platform, or an empty string when
        none can be made of it. */
    static juce::String sanitisePresetName (const juce::String& name);

    /** The text after the last "/" of a reference, or the whole reference when it has
        no "/" or ends with one. */
    static juce::String displayNameOf (const juce::String& reference);

    /** The reference every caller falls back to. */
    static constexpr const char* defaultReference = "Factory/Default";

    static constexpr const char* presetExtension = ".vel";

    /** Files larger than this are not presets and are not read. */
    static constexpr juce::int64 maximumPresetFileBytes = 1 << 20;

private:
    void createFolders() const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::File presetRoot, factoryFolder, userFolder;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};

} // namespace zolv
