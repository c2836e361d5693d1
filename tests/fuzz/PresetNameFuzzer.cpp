// Preset names and references from arbitrary text: nothing sanitisePresetName or
// resolvePreset gives ever names a file outside the preset root, compared on the
// canonical paths (symbolic links resolved, "." and ".." folded).
#include "FuzzSupport.h"
#include "presets/PresetStore.h"
#include "processor/ZOLVAPAudioProcessor.h"

namespace
{
/** folder / name with name taken literally (File::getChildFile reads a leading "~"
    as a home folder), as the store builds its paths. */
juce::File literalChild (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

struct Fixture
{
    Fixture()
    {
        root.createDirectory();
        // Files for bare names to find, in both folders.
        for (const auto* name : { "Default", "Kick 1", "~", ".hidden", "a b" })
        {
            literalChild (store.getUserFolder(), juce::String (name) + ".vel").replaceWithText ("<ZOLVParams/>");
            literalChild (store.getFactoryFolder(), juce::String (name) + ".vel").replaceWithText ("<ZOLVParams/>");
        }
        canonicalRoot = zolv::fuzz::canonicalOf (root);
    }

    void expectInsideRoot (const juce::File& file, const char* what) const
    {
        if (file == juce::File())
            return;
        const auto canonical = zolv::fuzz::canonicalOf (file);
        if (canonical == juce::File() || ! canonical.isAChildOf (canonicalRoot))
        {
            std::fprintf (stderr, "outside the root %s: %s\n", canonicalRoot.getFullPathName().toRawUTF8(),
                          file.getFullPathName().toRawUTF8());
            zolv::fuzz::fail (what);
        }
    }

    ZOLVAPAudioProcessor processor;
    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zolv-fuzz-names-" + juce::Uuid().toDashedString()) };
    zolv::PresetStore store { processor.getValueTreeState(), root, zolv::PresetStore::FactoryInstall::skip };
    juce::File canonicalRoot;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    zolv::fuzz::initialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& fixture = *new Fixture();
    const auto input = zolv::fuzz::textOf (data, size);
    if (! input.has_value())
        return -1;
    const auto& text = *input;
    using zolv::PresetStore;

    fixture.expectInsideRoot (fixture.store.resolvePreset (text), "resolvePreset left the preset root");

    const auto name = PresetStore::sanitisePresetName (text);
    if (name.isNotEmpty())
    {
        if (name.containsAnyOf ("/\\:") || name == "." || name == "..")
            zolv::fuzz::fail ("sanitisePresetName kept a path separator or a dot name");

        // Where a user preset of that name is saved (the name taken literally, as the
        // store does), and where its reference leads.
        const auto saved = literalChild (fixture.store.getUserFolder(), name + PresetStore::presetExtension);
        fixture.expectInsideRoot (saved, "a sanitised name saves outside the preset root");
        fixture.expectInsideRoot (fixture.store.resolvePreset ("User/" + name),
                                  "the reference of a sanitised name left the preset root");
        fixture.expectInsideRoot (fixture.store.resolvePreset (name),
                                  "a sanitised name resolved outside the preset root");
    }

    return 0;
}
