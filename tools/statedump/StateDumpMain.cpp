// zolv-state-dump: prints the parameters a saved session holds, as the plug-in reads them.
//
//   zolv-state-dump FILE
//   zolv-state-dump --defaults    the same lines for a new instance, to compare with
//
// FILE is either a session blob as the plug-in's getStateInformation writes it, or the
// standalone app's settings file (~/.config/ZOLV.settings), whose "filterState" value
// holds that blob in the framework's base-64 form. The blob is loaded into a real
// processor through setStateInformation, and every parameter is printed as ID=TEXT, in
// the host's order, TEXT being the parameter's own text for its value; then isStateA,
// presetA and presetB (the live slot and each slot's preset reference).
//
// Exit code 0 on success, 1 when the file cannot be read or holds no intact session, 2
// on wrong arguments.

#include "processor/ZOLVAPAudioProcessor.h"
#include "state/StateDocument.h"
#include "tools/common/Utf8Arguments.h"

#include <iostream>
#include <memory>

namespace
{
constexpr int usageError = 2;
constexpr int readError = 1;

int fail (const juce::String& message)
{
    std::cerr << "zolv-state-dump: " << message << std::endl;
    return readError;
}

/** The standalone app keeps its settings as XML: <PROPERTIES><VALUE name=".." val=".."/>. */
bool isSettingsFile (const juce::MemoryBlock& contents, std::unique_ptr<juce::XmlElement>& settings)
{
    const auto text = contents.toString();
    if (! text.trimStart().startsWith ("<"))
        return false;
    settings = juce::parseXMLIfTagMatches (text, "PROPERTIES");
    return settings != nullptr;
}
void printParameters (const juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            std::cout << withId->paramID << "=" << withId->getCurrentValueAsText() << "\n";
}
} // namespace

int main (int argc, char** argv)
{
    // The processor posts its updates through the message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto arguments = zolv::tools::utf8Arguments (argc, argv, "zolv-state-dump");
    if (! arguments.has_value())
        return usageError;

    if (arguments->size() != 1 || ((*arguments)[0].startsWith ("-") && (*arguments)[0] != "--defaults"))
    {
        std::cerr << "usage: zolv-state-dump FILE   (a session blob or the standalone's ZOLV.settings)\n"
                     "       zolv-state-dump --defaults\n";
        return usageError;
    }

    if ((*arguments)[0] == "--defaults")
    {
        ZOLVAPAudioProcessor processor;
        printParameters (processor);
        return 0;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ((*arguments)[0]);
    juce::MemoryBlock contents;
    if (! file.existsAsFile() || ! file.loadFileAsData (contents))
        return fail ("cannot read " + file.getFullPathName());

    juce::MemoryBlock blob;
    std::unique_ptr<juce::XmlElement> settings;

    if (isSettingsFile (contents, settings))
    {
        const auto* value = settings->getChildByAttribute ("name", "filterState");
        if (value == nullptr)
            return fail (file.getFullPathName() + " holds no saved plug-in state (no \"filterState\")");
        if (! blob.fromBase64Encoding (value->getStringAttribute ("val")) || blob.getSize() == 0)
            return fail ("the \"filterState\" of " + file.getFullPathName() + " does not decode");
    }
    else
    {
        blob = contents;
    }

    // setStateInformation leaves a processor alone when the data is not an intact
    // session, which would print the defaults; a first processor tells the two apart.
    {
        ZOLVAPAudioProcessor probe;
        if (! zolv::readStateDocument (probe.getSlots(), blob.getData(), (int) blob.getSize()))
            return fail (file.getFullPathName() + " holds no intact ZOLV session");
    }

    ZOLVAPAudioProcessor processor;
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    printParameters (processor);

    // Which slot is live and where each slot's values came from.
    std::cout << "isStateA=" << (processor.isStateA() ? 1 : 0) << "\n"
              << "presetA=" << processor.getSlots().getPresetRef (0) << "\n"
              << "presetB=" << processor.getSlots().getPresetRef (1) << "\n";
    return 0;
}
