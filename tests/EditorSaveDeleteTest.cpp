/*
 * Plays the save, overwrite and delete dialogs the way a user would, and then checks the files on
 * disk as well as the window's state. The helpers reach the open dialog through the window's
 * dialog host, click its buttons and run the message queue, so each step has taken effect before
 * the next check. A save can leave a second dialog open, to confirm an overwrite or report a
 * refusal, and the test has to look for it and answer it. The last test opens the preset browser
 * and loads a row from it.
 */
#include "EditorTestSupport.h"
#include "ScopedPermissionsApply.h"

#include "editor/popups/ConfirmContent.h"
#include "editor/popups/EmbeddedDialogHost.h"
#include "editor/popups/PresetNameContent.h"
#include "presets/PresetStore.h"
#include "engine/ParameterIds.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;

struct EditorSaveDeleteTest : EditorFixture
{
    EditorSaveDeleteTest()
    {
        // The folder is emptied before the window opens, so presets from an earlier run are not
        // there when it starts.
        resetUserFolder();
        open();
    }

    ~EditorSaveDeleteTest() override
    {
        // One test takes the write permission off this folder, and without it the files inside
        // could not be deleted. Restoring it here also covers a test that stops early or is
        // skipped.
        chmod (userFolder().getFullPathName().toRawUTF8(), 0755);
        userFolder().deleteRecursively();
    }

    void resetUserFolder()
    {
        userFolder().deleteRecursively();
        userFolder().createDirectory();
    }

    juce::File userFolder() { return processor.getPresetStore().getUserFolder(); }
    juce::File presetRoot() { return processor.getPresetStore().getPresetRoot(); }

    // Returns null when there is no host or the host has no content. The callers' dynamic_cast
    // turns null into null, so they need a single check.
    VelDialog::VelModalContent* dialog()
    {
        auto* host = dynamic_cast<VelDialog::EmbeddedDialogHost*> (window->getDialogHost());
        return host != nullptr ? host->getContent() : nullptr;
    }

    /** The title of the open confirmation or message box, or "" when none is open. */
    juce::String confirmationTitle()
    {
        // The name prompt is another type, so it gives an empty title too. An empty result
        // therefore means that no confirmation is showing, not that no dialog is open.
        auto* content = dynamic_cast<VelDialog::ConfirmContent*> (dialog());
        return content != nullptr ? content->getTitleLabel().getText() : juce::String();
    }

    void answerConfirmation (bool confirm)
    {
        auto* content = dynamic_cast<VelDialog::ConfirmContent*> (dialog());
        // A failed ASSERT leaves only this helper, and the test that called it carries on.
        ASSERT_NE (content, nullptr);
        (confirm ? content->getConfirmButton() : content->getCancelButton()).triggerClick();
        // triggerClick posts the click as a message instead of acting at once, so nothing has
        // changed until the queue has run.
        runPendingMessages();
    }

    /** Saves through the window: the name prompt, typed text, confirm. */
    void saveAs (const juce::String& name)
    {
        window->openSaveDialog();
        auto* prompt = dynamic_cast<VelDialog::PresetNameContent*> (dialog());
        ASSERT_NE (prompt, nullptr);
        prompt->getTextField().setText (name, false);
        prompt->getConfirmButton().triggerClick();
        // Once this returns, an overwrite question or an error message may be open, and it is left
        // for the caller to check and answer.
        runPendingMessages();
    }

    /** Every file below the temporary home, so a save that escapes the preset folder shows. */
    juce::Array<juce::File> allFiles()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).findChildFiles (juce::File::findFiles, true);
    }
};

TEST_F (EditorSaveDeleteTest, SavingTwiceAsksToOverwriteAndReplacesTheFile)
{
    setParameter (processor, ids::threshold, -31.0f);
    saveAs ("Kit");
    EXPECT_EQ (confirmationTitle(), "");
    EXPECT_EQ (window->getActivePresetRef(), "User/Kit");
    EXPECT_EQ (get<zolv::BarButton> ("presetDisplayButton").getButtonText(), "Kit");
    const auto file = userFolder().getChildFile ("Kit.vel");
    ASSERT_TRUE (file.existsAsFile());

    // Declining keeps the old file; confirming replaces it.
    setParameter (processor, ids::threshold, -42.0f);
    saveAs ("Kit");
    EXPECT_EQ (confirmationTitle(), "Overwrite Preset");
    answerConfirmation (false);
    EXPECT_TRUE (file.loadFileAsString().contains ("-31"));

    saveAs ("Kit");
    answerConfirmation (true);
    EXPECT_TRUE (file.loadFileAsString().contains ("-42"));
    // Counting the files would also reveal one written beside the preset during the save and not
    // cleaned up.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";
    EXPECT_EQ (window->getOpenDialogCount(), 0);
}

TEST_F (EditorSaveDeleteTest, AReadOnlyFolderSaysSoAndLosesNothing)
{
    saveAs ("Keep");
    const auto before = userFolder().getChildFile ("Keep.vel").loadFileAsString();
    // Mode 0555 lets the folder be listed and its files read, but no entry can be created, renamed
    // or removed in it.
    ASSERT_EQ (chmod (userFolder().getFullPathName().toRawUTF8(), 0555), 0);
    // The live threshold now differs from the saved one, so a write that got through would change
    // the file's text.
    setParameter (processor, ids::threshold, -50.0f);

    {
        // Root ignores these permission bits, so the saves have to run without root rights. The
        // block limits that to the saves, and the checks after it run once the object is gone.
        ScopedPermissionsApply unprivileged;
        if (! unprivileged.permissionsApply())
            GTEST_SKIP() << "cannot drop root privileges to test permissions";

        saveAs ("Keep");
        // "Keep" exists, so the overwrite question comes first and the refusal only after it is
        // confirmed. "Another" is new and goes straight to the refusal.
        answerConfirmation (true);
        EXPECT_EQ (confirmationTitle(), "No Write Access");
        saveAs ("Another");
        EXPECT_EQ (confirmationTitle(), "No Write Access");
    }

    EXPECT_EQ (userFolder().getChildFile ("Keep.vel").loadFileAsString(), before);
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
    EXPECT_EQ (window->getActivePresetRef(), "User/Keep");
}

TEST_F (EditorSaveDeleteTest, NamesThatAreNotFileNamesAreRefusedOrMadeSafe)
{
    // Each is refused with a message, or saved under a safe plain name in the user folder.
    for (const auto* name : { "../Escape", "a/b", "a\\b", "~", "~/x", "..", "   ", "con:", "bad\xc0\x80name", "<>" })
    {
        saveAs (juce::String::fromUTF8 (name));

        const auto title = confirmationTitle();
        // An overwrite question is allowed because two of these names may be reduced to the same
        // file name.
        EXPECT_TRUE (title.isEmpty() || title == "Invalid Name" || title == "Overwrite Preset") << name << ": " << title;
        if (title.isNotEmpty())
            answerConfirmation (false);

        for (const auto& file : allFiles())
        {
            // The factory folder holds presets of its own and is left out. Any other .vel file
            // must lie directly in the user folder, not in a subfolder, which is why its parent is
            // compared.
            if (file.hasFileExtension ("vel") && ! file.isAChildOf (processor.getPresetStore().getFactoryFolder()))
            {
                EXPECT_EQ (file.getParentDirectory(), userFolder()) << name << " wrote " << file.getFullPathName();
            }
        }
    }

    for (const auto& file : userFolder().findChildFiles (juce::File::findFiles, false))
        EXPECT_FALSE (file.getFileName().startsWith (".") || file.getFileName().startsWith ("~")) << file.getFileName();
}

TEST_F (EditorSaveDeleteTest, FactoryPresetsCannotBeDeleted)
{
    ASSERT_TRUE (window->loadPreset ("Factory/Kick Super Tight"));
    window->deleteCurrentPreset();
    EXPECT_EQ (confirmationTitle(), "Delete Preset");
    // The question is asked for a factory preset too, so the refusal has to come after a confirmed
    // answer. Both the file and the active reference must survive it.
    answerConfirmation (true);
    EXPECT_TRUE (processor.getPresetStore().resolvePreset ("Factory/Kick Super Tight").existsAsFile());
    EXPECT_EQ (window->getActivePresetRef(), "Factory/Kick Super Tight");
}

TEST_F (EditorSaveDeleteTest, DeletingAUserPresetEndsOnTheDefaultAndActsOnWhatItNamed)
{
    saveAs ("First");
    saveAs ("Second");
    ASSERT_EQ (window->getActivePresetRef(), "User/Second");

    // The confirmation names "Second"; switching to slot B (another preset) while it is
    // open must not change which file goes.
    window->deleteCurrentPreset();
    EXPECT_EQ (confirmationTitle(), "Delete Preset");
    window->switchSlotFromButton (1);
    window->loadPreset ("User/First");
    answerConfirmation (true);

    EXPECT_FALSE (userFolder().getChildFile ("Second.vel").exists());
    EXPECT_TRUE (userFolder().getChildFile ("First.vel").existsAsFile());
    // "First" was loaded when the answer came, and the window still ends on the default instead of
    // staying there.
    EXPECT_EQ (window->getActivePresetRef(), "Factory/Default");

    // Cancelling deletes nothing.
    window->loadPreset ("User/First");
    window->deleteCurrentPreset();
    answerConfirmation (false);
    EXPECT_TRUE (userFolder().getChildFile ("First.vel").existsAsFile());
}

TEST_F (EditorSaveDeleteTest, TheBrowserOpensFromTheNameAndLoadsARow)
{
    auto& name = get<zolv::BarButton> ("presetDisplayButton");
    name.triggerClick();
    runPendingMessages();
    ASSERT_TRUE (window->isPresetBrowserOpen());
    EXPECT_TRUE (name.isHighlightHeld());

    // Rows: FACTORY, Default, Kick Natural Decay, Kick Starting Point, ...
    auto* content = window->getPresetBrowser().getContent();
    const auto pos = juce::Point<float> (10.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand as a single left click without a drag and is passed straight to
    // the row handler, so no real mouse or screen position is involved.
    const juce::MouseEvent click { juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                   juce::MouseInputSource::defaultTiltY, content, content, now, pos, now, 1, false };
    // Section headings count as rows: FACTORY is 0, Default 1, Kick Natural Decay 2, Kick Starting
    // Point 3.
    content->listBoxItemClicked (3, click);
    runPendingMessages();
    EXPECT_FALSE (window->isPresetBrowserOpen());
    EXPECT_EQ (window->getActivePresetRef(), "Factory/Kick Starting Point");
    EXPECT_FALSE (name.isHighlightHeld());

    // A press that closes it keeps it from opening again for 220 ms.
    name.triggerClick();
    runPendingMessages();
    ASSERT_TRUE (window->isPresetBrowserOpen());
    name.triggerClick();
    runPendingMessages();
    EXPECT_FALSE (window->isPresetBrowserOpen());
    // This click follows the closing one immediately, so it falls inside the wait and the browser
    // stays shut.
    name.triggerClick();
    runPendingMessages();
    EXPECT_FALSE (window->isPresetBrowserOpen());
}
} // namespace
