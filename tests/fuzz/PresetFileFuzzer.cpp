// Preset XML from arbitrary bytes: through a ".vel" file below a store's root and
// PresetStore::loadPresetFile, and through readPresetXml directly. Any input must be
// survived; a file the store rejects must leave the live parameters and the learn
// profile as they were.
#include "FuzzSupport.h"
#include "presets/PresetStore.h"
#include "presets/PresetXml.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "presets/ParameterTree.h"

namespace
{
struct Fixture
{
    Fixture()
    {
        root.createDirectory();
        store.afterLoad = [this] (const juce::XmlElement& xml) { processor.readLearnProfileXml (xml); };
        file = store.getUserFolder().getChildFile ("Fuzzed.vel");
        baseline = processor.writePresetXml();
    }

    /** The parameters and the learn profile back to the start, so every input runs alone. */
    void reset()
    {
        if (baseline == nullptr || ! processor.readPresetXml (*baseline))
            zolv::fuzz::fail ("the processor's own preset XML was not accepted");
    }

    juce::String liveText()
    {
        const auto xml = processor.writePresetXml();
        return xml != nullptr ? xml->toString() : juce::String();
    }

    ZOLVAPAudioProcessor processor;
    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zolv-fuzz-presets-" + juce::Uuid().toDashedString()) };
    zolv::PresetStore store { processor.getValueTreeState(), root, zolv::PresetStore::FactoryInstall::skip };
    juce::File file;
    std::unique_ptr<juce::XmlElement> baseline;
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

    // Through the store, as the editor's preset menu loads a file.
    fixture.reset();
    const auto before = fixture.liveText();
    if (! fixture.file.replaceWithData (data, size))
        zolv::fuzz::fail ("could not write the preset file");
    if (! fixture.store.loadPresetFile (fixture.file) && fixture.liveText() != before)
        zolv::fuzz::fail ("a rejected preset file changed the parameters or the learn profile");

    // The XML reader on its own, with the same text when the store would have parsed
    // it: broken UTF-8 and bad character references are refused before parsing.
    const auto text = zolv::fuzz::textOf (data, size);
    if (! text.has_value() || ! zolv::isWellFormedXmlText (data, size))
        return 0;

    fixture.reset();
    if (const auto xml = juce::XmlDocument::parse (*text))
    {
        auto& parameters = fixture.processor.getValueTreeState();
        if (! zolv::readPresetXml (*xml, parameters, [] (const juce::XmlElement&) {})
            && fixture.liveText() != before)
            zolv::fuzz::fail ("readPresetXml rejected a document but changed the parameters");

        // Whatever was loaded must write out as a preset that loads again.
        const auto written = fixture.processor.writePresetXml();
        if (written == nullptr || ! fixture.processor.readPresetXml (*written))
            zolv::fuzz::fail ("the state after a load did not save as a loadable preset");
    }

    return 0;
}
