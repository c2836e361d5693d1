// The A/B state menu open over the plug-in window.

#include "tools/gallery/Gallery.h"

#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "editor/popups/VelStateMenu.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "state/StateClipboard.h"
#include "widgets/BarButton.h"

namespace zolv::gallery
{
namespace
{
juce::Component* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;

    return nullptr;
}

/** The editor with the menu of a slot open as a right press on its button opens it:
    the pointer rests on the button, the menu has faded in. With a filled clipboard
    (slot A copied), "Paste state" is offered. hoveredEntry names a menu button under
    the pointer instead, or nothing. */
juce::Image snapshotStateMenu (int slot, bool clipboardFilled, const char* hoveredEntry = nullptr)
{
    ZOLVAPAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    ZOLVAPAudioProcessorEditor editor (processor);
    editor.handleUpdateNowIfNeeded();

    auto& clipboard = StateClipboard::getInstance();
    clipboard.clear();
    if (clipboardFilled)
        editor.copySlotToClipboard (0);

    auto* slotButton = dynamic_cast<BarButton*> (findById (editor, slot == 0 ? "slotAButton" : "slotBButton"));
    if (slotButton == nullptr)
        return {};

    editor.openStateMenu (slot, *slotButton);
    juce::Desktop::getInstance().getAnimator().cancelAnimation (findById (editor, "stateMenuCallout"), true);

    if (hoveredEntry != nullptr)
    {
        if (auto* entry = dynamic_cast<BarButton*> (findById (editor, hoveredEntry)))
            entry->setHoverAmountNow (1.0f);
    }
    else
    {
        slotButton->setHoverAmountNow (1.0f);
    }

    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    clipboard.clear();
    return image;
}
} // namespace

juce::Image renderStateMenuA()          { return snapshotStateMenu (0, false); }
juce::Image renderStateMenuAPaste()     { return snapshotStateMenu (0, true); }
juce::Image renderStateMenuB()          { return snapshotStateMenu (1, false); }
juce::Image renderStateMenuBPaste()     { return snapshotStateMenu (1, true); }
juce::Image renderStateMenuHover()      { return snapshotStateMenu (1, true, "copyStateButton"); }
} // namespace zolv::gallery
