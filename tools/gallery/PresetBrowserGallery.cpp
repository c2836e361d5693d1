// The preset browser open over the plug-in window.

#include "tools/gallery/Gallery.h"

#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "editor/popups/PresetBrowser.h"
#include "presets/PresetList.h"
#include "presets/PresetStore.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "widgets/BarButton.h"

#include <functional>

namespace zolv::gallery
{
namespace
{
// References are paths with the group first. The "Factory/" prefix matters: snapshotBrowser tests
// for it.
const juce::StringArray shippedPresets {
    "Factory/Default", "Factory/Kick Natural Decay", "Factory/Kick Starting Point", "Factory/Kick Super Tight",
    "Factory/Snare Natural Decay", "Factory/Snare Starting Point", "Factory/Snare Super Tight",
    "Factory/Toms Natural Decay", "Factory/Toms Starting Point", "Factory/Toms Super Tight",
};

// Covers a folder inside the group and the numbers 2 and 10, which plain text sorting would put
// the other way round.
const juce::StringArray userPresets {
    "User/Big Room Kick", "User/Drums/Snare 1", "User/Drums/Snare 2", "User/Preset 2", "User/Preset 10",
    "User/Tight Toms",
};

// Looks through the editor's direct children only, for a matching ID that is also a BarButton. It
// returns a reference, so a missing button is reported by an exception instead of a null pointer;
// the assertion before it acts in debug builds only.
BarButton& headerButton (ZOLVAPAudioProcessorEditor& editor, const juce::String& id)
{
    for (auto* child : editor.getChildren())
        if (child->getComponentID() == id)
            if (auto* button = dynamic_cast<BarButton*> (child))
                return *button;

    jassertfalse;
    throw std::runtime_error ("no header button " + id.toStdString());
}

// What one picture varies. The scenes below fill it by position, so the order of the fields
// matters.
struct BrowserScene
{
    juce::StringArray references;
    // Reference of the preset shown as current. It only feeds the button text and the rows; no
    // preset is loaded into the processor.
    juce::String active;
    // Open or closed state by group name. A group that is not listed is shown open, so {} opens
    // them all.
    VelDialog::ExpansionMap expansion;
    // May be empty; otherwise it is called once the browser is open.
    std::function<void (VelDialog::PresetCalloutContent&)> touch;   // hover, scroll
};

/** The editor with the browser open as its header's name button opens it: the three
    preset buttons hold their highlight, the callout has faded in. */
juce::Image snapshotBrowser (BrowserScene scene)
{
    ZOLVAPAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ZOLVAPAudioProcessorEditor editor (processor);
    // Delivers the editor's pending update first, so that it cannot run after the button text has
    // been set below.
    editor.handleUpdateNowIfNeeded();

    auto& previous = headerButton (editor, "prevPresetButton");
    auto& name = headerButton (editor, "presetDisplayButton");
    auto& next = headerButton (editor, "nextPresetButton");
    name.setButtonText (ZOLVAPAudioProcessorEditor::presetButtonText (scene.active, false));

    PresetList list;
    list.setReferences (scene.references);

    // Declared after the editor, so it is destroyed while the editor it was opened on still
    // exists.
    PresetBrowser browser;
    // The argument before the expansion map is true when the current preset is not a factory one:
    // "User/Preset 2" gives true, while "Factory/Default" gives false and dims the delete row.
    browser.open (editor, PresetBrowser::anchorFor (previous, name, next),
                  VelDialog::buildPresetRows (list.getEntries(), scene.active), {},
                  ! scene.active.startsWith ("Factory/"), scene.expansion);
    // Ends the fade at once; `true` puts the callout in its final state instead of leaving it
    // partly faded.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (browser.getCallout(), true);

    for (auto* button : { &previous, &name, &next })
    {
        // Holds the highlight and jumps to the end of the hover fade, since no timer runs here to
        // animate it.
        button->setHighlightHeld (true);
        button->setHoverAmountNow (1.0f);
    }

    // Comes after open, which creates the content that `touch` scrolls or hovers.
    if (scene.touch)
        scene.touch (*browser.getContent());

    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

juce::StringArray shippedAndUser()
{
    // A copy, so that adding the user presets leaves the shared list as it is for the factory-only
    // picture.
    auto references = shippedPresets;
    references.addArray (userPresets);
    return references;
}
} // namespace

juce::Image renderPresetBrowserScrolling()
{
    // Both groups open: 21 rows, twelve of them shown, the current preset second from the top.
    return snapshotBrowser ({ shippedAndUser(), "Factory/Snare Starting Point", {}, {} });
}

juce::Image renderPresetBrowserCollapsed()
{
    // Closes "Factory" so that the user group moves up, with the current preset inside its "Drums"
    // folder.
    return snapshotBrowser ({ shippedAndUser(), "User/Drums/Snare 1", { { "Factory", false } }, {} });
}

juce::Image renderPresetBrowserFactoryOnly()
{
    // The shipped presets alone with a factory preset current, scrolled to the end:
    // "Delete Current Preset" is dimmed.
    return snapshotBrowser ({ shippedPresets, "Factory/Default", {}, [] (VelDialog::PresetCalloutContent& content)
                              {
                                  // Rows count from 0, so the last one is the row count less one.
                                  content.getList().scrollToEnsureRowIsOnscreen (content.getNumRows() - 1);
                              } });
}

juce::Image renderPresetBrowserHover()
{
    return snapshotBrowser ({ shippedAndUser(), "User/Preset 2", { { "Factory", false } },
                              [] (VelDialog::PresetCalloutContent& content)
                              {
                                  auto& list = content.getList();
                                  // Relative to the list: two full rows plus 10 px is inside the
                                  // third row while the list is scrolled to its top.
                                  const juce::Point<float> position { 120.0f, 2.0f * VelDialog::PresetCalloutContent::rowHeight + 10.0f };
                                  const auto now = juce::Time::getCurrentTime();
                                  // Calls the handler directly, because no real mouse moves over
                                  // the window. The list is both the event's component and its
                                  // originator, so the position is read in its coordinates; a
                                  // click count of 0 and no drag make it a plain move.
                                  list.mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                    juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                                    juce::MouseInputSource::defaultTiltY, &list, &list, now, position, now, 0, false });
                              } });
}
} // namespace zolv::gallery
