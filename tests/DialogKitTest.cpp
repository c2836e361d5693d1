/*
 * Drives the embedded dialogs of an open editor with simulated keys, clicks and resizes, and
 * checks their look, layout, results and lifetime. The fixture opens the editor and offers one
 * method per kind of dialog; their callbacks append to a shared results list that the tests read
 * back. Keys act at once, while button clicks and the deletion of a closed dialog wait in the
 * message queue, so a test must run the pending messages before it expects those effects. Dialogs
 * are held through safe pointers, which turn null on deletion and so show when a host has really
 * gone.
 */
#include "EditorTestSupport.h"

#include "editor/popups/VelDialog.h"
#include "look/Fonts.h"

#include <functional>
#include <optional>
#include <vector>

namespace
{
using namespace zolv::test;
using namespace VelDialog;
using Host = juce::Component::SafePointer<EmbeddedDialogHost>;

/** Routes a key press as the window does: the focused component's keyPressed,
    then its parent's, up the chain, until one uses the key or the component is
    deleted. (The window asks a component's key listeners as the key reaches that
    component, so a key that never reaches the editor never reaches its shortcut
    listener either.) Returns the components the key reached, in order. */
std::vector<juce::Component*> pressKey (juce::Component& focused, const juce::KeyPress& key)
{
    // The pointers kept here may dangle once a key has closed a dialog, so callers may compare
    // them with others but must not dereference them.
    std::vector<juce::Component*> reached;

    // The parent is read only after a pass that neither used the key nor deleted the component;
    // the break below guards that step.
    for (auto* target = &focused; target != nullptr; target = target->getParentComponent())
    {
        reached.push_back (target);
        // Taken before the call, because a handler may delete its own component. Without the null
        // test the loop would ask a deleted object for its parent.
        const juce::Component::SafePointer<juce::Component> alive (target);

        if (target->keyPressed (key) || alive == nullptr)
            break;
    }

    return reached;
}

// Sends one key press per character, with the character as both key code and text. Each press
// takes the full route of pressKey, so text that the field refuses would climb to its parents.
void type (juce::Component& focused, const juce::String& text)
{
    for (auto character : text)
        pressKey (focused, juce::KeyPress ((int) character, {}, character));
}

// Shared by all the tests. On macOS the command modifier below is the Command key, elsewhere it is
// Ctrl.
const juce::KeyPress escape { juce::KeyPress::escapeKey };
const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress ctrlReturn { juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0 };

// Finds a part of the dialog by its id. The host is dereferenced unchecked, so it must still be
// alive: use this before the pending messages delete a closed dialog.
template <typename ComponentType = juce::Component>
ComponentType& part (juce::Component* host, const char* id)
{
    return control<ComponentType> (*host, id);
}

VelDialogTextEditor& fieldOf (juce::Component* host) { return part<VelDialogTextEditor> (host, "textField"); }

/** Every result a dialog delivered, with the text where there is one. */
struct Results
{
    // In order of delivery, so the size also shows a result that came twice. The number is 1 for
    // confirm and 0 for cancel.
    std::vector<std::pair<int, juce::String>> delivered;

    // The callback stores the address of this object, so the object must neither move nor die
    // while a dialog can still deliver.
    std::function<void (int)> confirm()
    {
        return [this] (int r) { delivered.emplace_back (r, juce::String()); };
    }

    std::function<void (int, const juce::String&)> named()
    {
        return [this] (int r, const juce::String& text) { delivered.emplace_back (r, text); };
    }
};

// Every method that shows a dialog returns a safe pointer rather than a reference, so a test can
// hold it past the deletion and see it become null.
struct DialogKitTest : EditorFixture
{
    DialogKitTest() { open(); }

    Host messageBox()
    {
        // With both button texts empty the panel is expected to show a single "OK" button and hide
        // the cancel button.
        return showConfirmDialog (window.get(), "Preset Saved", "The preset was saved.", "", "", results.confirm());
    }

    Host confirmation()
    {
        return showConfirmDialog (window.get(), "Overwrite Preset", "\"My Preset\" already exists. Overwrite it?",
                                  "Overwrite", "Cancel", results.confirm());
    }

    Host namePrompt()
    {
        return showPresetNameDialog (window.get(), "Save Preset", "Enter a name for the new preset", "My Preset",
                                     results.named());
    }

    Host multiLinePrompt()
    {
        // Built with the general showDialog: one function makes the content, one wires it to the
        // host, one receives the result. The cast in the wiring holds only because the function
        // above it makes exactly a TextInputContent. The last argument, false, gives a multi-line
        // field.
        return showDialog (
            window.get(),
            [] { return std::make_unique<TextInputContent> ("Notes", "Describe the kit", "Line one", false); },
            [] (VelModalContent& content, EmbeddedDialogHost& host, Deliver deliver)
            { wireTextInput (static_cast<TextInputContent&> (content), host, std::move (deliver)); },
            [this] (VelModalContent*, int r) { results.delivered.emplace_back (r, juce::String()); });
    }

    /** The dialog has left the editor: unregistered and out of its children. */
    void expectClosed (const Host& host)
    {
        // Call this while no other dialog is open, since the count must be 0, and before the
        // pending messages run. Once the host is deleted its pointer is null, and the search among
        // the children would give -1 whatever had happened.
        EXPECT_EQ (window->getOpenDialogCount(), 0);
        EXPECT_EQ (window->getDialogHost(), nullptr);
        EXPECT_EQ (window->getIndexOfChildComponent (host.getComponent()), -1);
    }

    // Destroyed before the members of the base fixture, so no callback may run as late as that.
    Results results;
};

//==============================================================================
TEST_F (DialogKitTest, PanelsShowTheirTextsInTheirFontsAndColours)
{
    const juce::Colour headerText { 0xFFF2F0E9u };
    const auto centredLeft = juce::Justification (juce::Justification::centredLeft);
    const auto centred = juce::Justification (juce::Justification::centred);

    struct Case
    {
        const char* dialog;
        std::function<Host()> show;
        const char* title;
        const char* message;
        float messageFontHeight;
        const char* confirmText;
        std::optional<const char*> cancelText;   // none: hidden
    };

    const Case cases[] {
        { "message box", [this] { return messageBox(); }, "Preset Saved", "The preset was saved.", 16.0f, "OK", std::nullopt },
        { "confirmation", [this] { return confirmation(); }, "Overwrite Preset",
          "\"My Preset\" already exists. Overwrite it?", 16.0f, "OVERWRITE", "CANCEL" },
        { "name prompt", [this] { return namePrompt(); }, "Save Preset", "Enter a name for the new preset", 15.0f,
          "CONFIRM", "CANCEL" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dialog);
        const auto host = c.show();
        // Stops the test here, as the lookups below would dereference a null host.
        ASSERT_NE (host, nullptr);

        const struct { const char* id; juce::String text; juce::Font font; juce::Colour colour; juce::Justification justification; } labels[] {
            { "brandLabel", "Velgar  |", zolv::fontBoldStrict (16.0f), headerText, centredLeft },
            { "titleLabel", c.title, zolv::fontMediumStrict (16.0f), headerText, centredLeft },
            { "messageLabel", c.message, zolv::fontMediumStrict (c.messageFontHeight), juce::Colours::white, centred },
        };

        for (const auto& expected : labels)
        {
            auto& label = part<juce::Label> (host, expected.id);
            EXPECT_EQ (label.getText(), expected.text) << expected.id;
            EXPECT_EQ (label.getFont().getHeight(), expected.font.getHeight()) << expected.id;
            EXPECT_EQ (label.getFont().isBold(), expected.font.isBold()) << expected.id;
            // Compares the typeface objects themselves: another font of the same height and weight
            // would pass the two checks above.
            EXPECT_EQ (zolv::primaryTypeface (label.getFont()).get(), zolv::primaryTypeface (expected.font).get()) << expected.id;
            EXPECT_EQ (label.findColour (juce::Label::textColourId), expected.colour) << expected.id;
            EXPECT_EQ (label.getJustificationType(), expected.justification) << expected.id;
        }

        auto& confirm = part<zolv::BarButton> (host, "confirmButton");
        auto& cancel = part<zolv::BarButton> (host, "cancelButton");
        EXPECT_EQ (confirm.getButtonText(), c.confirmText);
        EXPECT_EQ (cancel.isVisible(), c.cancelText.has_value());
        if (c.cancelText)
        {
            EXPECT_EQ (cancel.getButtonText(), *c.cancelText);
        }

        // The message box's hidden cancel button is checked too: it keeps the same size and style
        // as a visible one.
        for (auto* button : { &confirm, &cancel })
        {
            EXPECT_EQ (button->getWidth(), 128);
            EXPECT_EQ (button->getHeight(), 32);
            EXPECT_TRUE (button->isPaletteStyle() && button->hasLightText() && ! button->isOutlined());
            EXPECT_FALSE (button->hasCustomColours());
            EXPECT_EQ (button->getCornerRadius(), 12.0f);
        }

        // Closes this dialog and lets it be deleted, so the next case starts with none open.
        pressKey (*host, escape);
        runPendingMessages();
    }
}

TEST_F (DialogKitTest, PanelsLayOutTheirPartsFromTheirSize)
{
    // The width of the brand text depends on the font, so the expected bounds are built from it.
    // The limits catch a zero or absurd width, which would otherwise shift expected and actual
    // bounds alike and go unnoticed.
    const auto b = DialogParts::brandTextWidth();
    ASSERT_GT (b, 40);
    ASSERT_LT (b, 120);

    using Bounds = juce::Rectangle<int>;
    struct Case
    {
        const char* dialog;
        std::function<std::unique_ptr<VelModalContent>()> make;
        Bounds size;
        std::vector<std::pair<const char*, Bounds>> expected;
    };

    // Shared by two cases that lay the same panel out at different sizes.
    const auto confirmation = [] { return std::make_unique<ConfirmContent> ("T", "M", "Yes", "No"); };
    // Two buttons of 128 with a gap of 20 take 276, centred: (480 - 276) / 2 = 102, and the second
    // starts at 102 + 148 = 250. They end 12 above the bottom: 180 - 12 - 32 = 136. In the name
    // prompt, message, gap and field take 16 + 14 + 32 = 62, centred between y 54 and the buttons
    // at 180: 54 + (126 - 62) / 2 = 86. At height 150 only 52 are left above the buttons, so the
    // message starts at 54.
    const Case cases[] {
        { "message box", [] { return std::make_unique<ConfirmContent> ("T", "M", "", ""); }, { 480, 180 },
          { { "brandLabel", { 12, 6, b, 28 } }, { "titleLabel", { 12 + b, 6, 456 - b, 28 } },
            { "messageLabel", { 14, 46, 452, 68 } }, { "confirmButton", { 176, 136, 128, 32 } } } },
        { "confirmation", confirmation, { 480, 180 },
          { { "confirmButton", { 102, 136, 128, 32 } }, { "cancelButton", { 250, 136, 128, 32 } } } },
        // Too short for the 68 px message: it takes what is left above its 12 px margin.
        { "short confirmation", confirmation, { 300, 70 },
          { { "titleLabel", { 12 + b, 6, 276 - b, 28 } }, { "messageLabel", { 14, 46, 272, 18 } },
            { "confirmButton", { 12, 26, 128, 32 } }, { "cancelButton", { 160, 26, 128, 32 } } } },
        { "text input", [] { return std::make_unique<TextInputContent> ("T", "M", "", false); }, { 640, 384 },
          { { "brandLabel", { 12, 6, b, 36 } }, { "messageLabel", { 12, 54, 616, 28 } },
            { "textField", { 24, 94, 592, 212 } }, { "confirmButton", { 182, 340, 128, 32 } },
            { "cancelButton", { 330, 340, 128, 32 } } } },
        { "name prompt", [] { return std::make_unique<PresetNameContent> ("T", "M", ""); }, { 640, 224 },
          { { "titleLabel", { 12 + b, 6, 616 - b, 36 } }, { "messageLabel", { 12, 86, 616, 16 } },
            { "textField", { 24, 116, 592, 32 } }, { "confirmButton", { 182, 180, 128, 32 } } } },
        // No room to centre the message and the field: they follow the header.
        { "short name prompt", [] { return std::make_unique<PresetNameContent> ("T", "M", ""); }, { 640, 150 },
          { { "messageLabel", { 12, 54, 616, 16 } }, { "textField", { 24, 84, 592, 32 } },
            { "confirmButton", { 182, 106, 128, 32 } } } },
    };

    for (const auto& c : cases)
    {
        auto content = c.make();
        // The panel is laid out on its own, without a host, so the bounds found below are relative
        // to the panel.
        content->setSize (c.size.getWidth(), c.size.getHeight());

        for (const auto& [id, bounds] : c.expected)
            EXPECT_EQ (control<juce::Component> (*content, id).getBounds(), bounds) << c.dialog << ": " << id;
    }

    // Each panel's own size.
    EXPECT_EQ (ConfirmContent ("T", "M", "", "").getLocalBounds(), Bounds (480, 180));
    EXPECT_EQ (TextInputContent ("T", "M", "", true).getLocalBounds(), Bounds (640, 384));
    EXPECT_EQ (PresetNameContent ("T", "M", "").getLocalBounds(), Bounds (640, 224));
}

TEST_F (DialogKitTest, TheHostCoversTheEditorAndFollowsItsSize)
{
    const auto host = confirmation();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (window->getOpenDialogCount(), 1);
    EXPECT_EQ (window->getDialogHost(), host.getComponent());
    EXPECT_EQ (host->getBounds(), window->getLocalBounds());
    // The last child is the topmost one, so the dialog is drawn over the whole editor and is hit
    // first.
    EXPECT_EQ (window->getIndexOfChildComponent (host.getComponent()), window->getNumChildComponents() - 1);
    // The panel is centred in an editor of 880 x 416: (880 - 480) / 2 = 200 and (416 - 180) / 2 =
    // 118.
    EXPECT_EQ (host->getContent()->getBounds(), juce::Rectangle<int> (200, 118, 480, 180));

    window->setSize (1000, 601);
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (0, 0, 1000, 601));
    // An odd remainder rounds down: (601 - 180) / 2 = 210.5 gives 210.
    EXPECT_EQ (host->getContent()->getBounds(), juce::Rectangle<int> (260, 210, 480, 180));

    // Back at the first size the panel must return to its first place, so no rounding or offset
    // builds up over resizes.
    window->setSize (880, 416);
    EXPECT_EQ (host->getContent()->getBounds(), juce::Rectangle<int> (200, 118, 480, 180));

    // A content without a size is shown at 640 x 384.
    EmbeddedDialogHost unsized (std::make_unique<VelModalContent>(), nullptr);
    unsized.setSize (880, 416);
    // Centred with the fallback size: (880 - 640) / 2 = 120 and (416 - 384) / 2 = 16.
    EXPECT_EQ (unsized.getContent()->getBounds(), juce::Rectangle<int> (120, 16, 640, 384));
}

TEST_F (DialogKitTest, TheVeilTakesEveryClickThatMissesThePanel)
{
    window->setVisible (true);   // as in its window: hit-testing skips hidden components
    const auto host = confirmation();
    ASSERT_NE (host, nullptr);
    auto* content = host->getContent();

    // getComponentAt takes a point in the editor's coordinates, so the centre of a component at
    // any depth is converted first.
    const auto inEditor = [&] (juce::Component& c) { return window->getLocalPoint (&c, c.getLocalBounds().getCentre()); };

    // Over the knobs and the header's buttons, around the panel: the veil.
    for (auto* id : { "reductionKnob", "inKnob", "bypassButton", "presetDisplayButton", "slotAButton", "panelToggleHitbox" })
        EXPECT_EQ (window->getComponentAt (inEditor (get (id))), host.getComponent()) << id;

    // On the panel: its own parts.
    EXPECT_EQ (window->getComponentAt (inEditor (part (host, "confirmButton"))), &part (host, "confirmButton"));
    // A point on the bare panel, 4 px above its lower edge: the buttons end 12 px above it. The
    // panel spans y 118 to 298, so the point is (440, 294). Its bounds are relative to the host,
    // which starts at the editor's origin, so they need no conversion.
    EXPECT_EQ (window->getComponentAt (content->getBoundsInParent().getCentre().withY (content->getBottom() - 4)),
               content);

    pressKey (*host, escape);
    // Checked without running any messages: the knob must be reachable as soon as the dialog
    // closes, even though the host is not deleted yet.
    EXPECT_EQ (window->getComponentAt (inEditor (get ("reductionKnob"))), &get ("reductionKnob"));
}

TEST_F (DialogKitTest, EscapeCancelsAndReturnConfirms)
{
    struct Case
    {
        const char* what;
        std::function<Host()> show;
        bool fromTextField;   // else the key arrives at the veil (the focus on a button, or on the veil)
        juce::KeyPress key;
        int expected;
    };

    // Ctrl+Return is tried only in the multi-line field, where a plain Return is text; the steps
    // after the loop cover that.
    const Case cases[] {
        { "message box, Escape", [this] { return messageBox(); }, false, escape, 0 },
        { "message box, Return", [this] { return messageBox(); }, false, returnKey, 1 },
        { "confirmation, Return", [this] { return confirmation(); }, false, returnKey, 1 },
        { "confirmation, Escape", [this] { return confirmation(); }, false, escape, 0 },
        { "name prompt, Return in the field", [this] { return namePrompt(); }, true, returnKey, 1 },
        { "name prompt, Escape in the field", [this] { return namePrompt(); }, true, escape, 0 },
        { "name prompt, Return at the veil", [this] { return namePrompt(); }, false, returnKey, 1 },
        { "multi-line, Ctrl+Return in the field", [this] { return multiLinePrompt(); }, true, ctrlReturn, 1 },
        { "multi-line, Escape in the field", [this] { return multiLinePrompt(); }, true, escape, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The list belongs to the fixture and would otherwise still hold the result of the case
        // before.
        results.delivered.clear();
        const auto host = c.show();
        ASSERT_NE (host, nullptr);

        // Starting at the field sends the key through the field's own handler first; starting at
        // the host skips both field and panel.
        auto& target = c.fromTextField ? static_cast<juce::Component&> (fieldOf (host)) : *host;
        const auto reached = pressKey (target, c.key);

        // No message has run since the key press, so the result must have been delivered inside
        // the key handler.
        ASSERT_EQ (results.delivered.size(), 1u);
        EXPECT_EQ (results.delivered[0].first, c.expected);
        // The key that closes a dialog must end there too, or the editor could act on it as a
        // shortcut.
        EXPECT_EQ (std::find (reached.begin(), reached.end(), window.get()), reached.end());
        expectClosed (host);

        // Deleted on the next message, once the key handler has returned.
        ASSERT_NE (host, nullptr);
        runPendingMessages();
        EXPECT_EQ (host, nullptr);
    }

    // In a multi-line field a plain Return starts a new line, and at the veil it does nothing.
    results.delivered.clear();
    const auto host = multiLinePrompt();
    auto& field = fieldOf (host);
    EXPECT_TRUE (field.isMultiLine());
    // Return and "two" land after "Line one" further down, so the caret must also start at the end
    // of the text.
    EXPECT_EQ (field.getText(), "Line one") << "shown as given, not selected";
    EXPECT_TRUE (field.getHighlightedRegion().isEmpty());

    pressKey (field, returnKey);
    type (field, "two");
    // The same key that confirms a name prompt from the veil; here it must leave the dialog open,
    // or half-written text would be sent.
    pressKey (*host, returnKey);
    EXPECT_EQ (field.getText(), "Line one\ntwo");
    EXPECT_TRUE (results.delivered.empty());
    EXPECT_EQ (window->getOpenDialogCount(), 1);
}

TEST_F (DialogKitTest, NamePromptStartsSelectedAndReturnsTheTypedName)
{
    const auto host = namePrompt();
    ASSERT_NE (host, nullptr);
    auto& field = fieldOf (host);

    EXPECT_FALSE (field.isMultiLine());
    EXPECT_EQ (field.getText(), "My Preset");
    // All nine characters of "My Preset", so the first one typed replaces the whole name.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 9));

    type (field, "Kick 2");
    // Had the selection been lost, the old name would still be part of the text.
    EXPECT_EQ (field.getText(), "Kick 2");

    pressKey (field, returnKey);
    ASSERT_EQ (results.delivered.size(), 1u);
    EXPECT_EQ (results.delivered[0], std::make_pair (1, juce::String ("Kick 2")));

    // The cancel button gives 0, with the text as it stands.
    results.delivered.clear();
    // The first dialog is closed but not yet deleted here, so a new one must open correctly beside
    // it.
    const auto second = namePrompt();
    // triggerClick only posts a message. The run below must deliver the click, close the dialog
    // and delete it, which is why the pointer is null at the end.
    part<zolv::BarButton> (second, "cancelButton").triggerClick();
    runPendingMessages();
    ASSERT_EQ (results.delivered.size(), 1u);
    EXPECT_EQ (results.delivered[0], std::make_pair (0, juce::String ("My Preset")));
    EXPECT_EQ (second, nullptr);
}

TEST_F (DialogKitTest, OnlyTheFirstResultCounts)
{
    const auto host = confirmation();
    ASSERT_NE (host, nullptr);
    auto& confirm = part<zolv::BarButton> (host, "confirmButton");
    auto& cancel = part<zolv::BarButton> (host, "cancelButton");

    // Two quick clicks on confirm, then cancel, Escape and Return before the host goes.
    confirm.triggerClick();
    confirm.triggerClick();
    cancel.triggerClick();
    // Taken while the host is alive, to show later that the panel is deleted along with it. The
    // three clicks above are still in the queue at this point.
    juce::Component::SafePointer<juce::Component> contentLeft (host->getContent());
    pressKey (*host, escape);
    // The queued clicks and the deletion are handled here; the clicks find a dialog that has
    // already answered and must add nothing.
    runPendingMessages();

    ASSERT_EQ (results.delivered.size(), 1u);
    EXPECT_EQ (results.delivered[0].first, 0) << "Escape came first: the clicks are posted messages";
    EXPECT_EQ (host, nullptr);
    EXPECT_EQ (contentLeft, nullptr);

    results.delivered.clear();
    // Without a key press the first of the two clicks decides, and the second must not deliver
    // another 1.
    const auto next = confirmation();
    part<zolv::BarButton> (next, "confirmButton").triggerClick();
    part<zolv::BarButton> (next, "confirmButton").triggerClick();
    runPendingMessages();
    ASSERT_EQ (results.delivered.size(), 1u);
    EXPECT_EQ (results.delivered[0].first, 1);
    EXPECT_EQ (window->getOpenDialogCount(), 0);
}

TEST_F (DialogKitTest, NoKeyPassesAnOpenDialogToTheEditor)
{
    // Letters, a modified arrow, Tab, a function key and a command shortcut. Escape and Return
    // must stay out of this list, as they would close the dialogs in the middle of the loop.
    const juce::KeyPress shortcutKeys[] {
        juce::KeyPress ('b', {}, 'b'), juce::KeyPress ('I', juce::ModifierKeys::shiftModifier, 'I'),
        juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0),
        juce::KeyPress (juce::KeyPress::tabKey), juce::KeyPress (juce::KeyPress::F1Key),
        juce::KeyPress ('b', juce::ModifierKeys::commandModifier, 0),
    };

    const auto reachesEditor = [&] (juce::Component& from, const juce::KeyPress& key)
    {
        const auto reached = pressKey (from, key);
        return std::find (reached.begin(), reached.end(), window.get()) != reached.end();
    };

    // With the focus on the veil, on a button of a confirmation (buttons take no
    // keys) and in the name field (which takes the characters it types).
    const auto confirm = confirmation();
    // Opened over the confirmation, which stays open below: both must hold their keys back, not
    // just the topmost dialog.
    const auto prompt = namePrompt();
    ASSERT_NE (prompt, nullptr);

    for (const auto& key : shortcutKeys)
    {
        EXPECT_FALSE (reachesEditor (*confirm, key)) << key.getTextDescription();
        EXPECT_FALSE (reachesEditor (part (confirm, "cancelButton"), key)) << key.getTextDescription();
        // Keys that the field uses stop there; the ones it leaves must be stopped by a parent
        // within the dialog.
        EXPECT_FALSE (reachesEditor (fieldOf (prompt), key)) << key.getTextDescription();
    }

    EXPECT_TRUE (results.delivered.empty());
    EXPECT_EQ (window->getOpenDialogCount(), 2);

    // Once they are closed, keys reach the editor again.
    pressKey (fieldOf (prompt), escape);
    pressKey (*confirm, escape);
    // Also shows that the helper can return true, so the checks in the loop mean something.
    EXPECT_TRUE (reachesEditor (get ("bypassButton"), shortcutKeys[0]));
}

TEST_F (DialogKitTest, TheEditorDeletesTheDialogsStillOpenWhenItCloses)
{
    const auto box = messageBox();
    const auto prompt = namePrompt();
    const auto closing = confirmation();
    juce::Component::SafePointer<juce::Component> promptContent (prompt->getContent());
    ASSERT_EQ (window->getOpenDialogCount(), 3);

    // A result whose delivery comes after its content is gone still arrives, once, without a text.
    Deliver kept;
    // Holds the result and whether the content still existed when it arrived.
    std::vector<std::pair<int, bool>> late;
    // A fourth dialog, whose wiring connects no button and only keeps the deliver function, so
    // that the test can call it after the dialog is gone.
    showDialog (
        window.get(), [] { return std::make_unique<PresetNameContent> ("T", "M", "Name"); },
        [&kept] (VelModalContent&, EmbeddedDialogHost&, Deliver deliver) { kept = deliver; },
        [&late] (VelModalContent* content, int r) { late.emplace_back (r, content != nullptr); });

    // One dialog is closed and waits for its deletion as the editor goes.
    pressKey (*closing, returnKey);
    // Closed but still waiting for its message, so its deletion has to work after the editor has
    // gone.
    ASSERT_NE (closing, nullptr);

    window.reset();
    // No message has run yet: the open dialogs must be deleted together with the editor, not
    // later.
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (prompt, nullptr);
    EXPECT_EQ (promptContent, nullptr);

    // Runs the deletion posted by the closed dialog. It had already left the editor's children,
    // and nothing it does now may rely on the editor.
    runPendingMessages();
    EXPECT_EQ (closing, nullptr);
    ASSERT_EQ (results.delivered.size(), 1u) << "only the one answered: the others are dropped without a result";

    kept (1);
    kept (0);
    // The second call is dropped even though no dialog is left to remember the first, so that
    // state must live with the deliver function. The pair's false means the callback was given a
    // null content.
    ASSERT_EQ (late.size(), 1u);
    EXPECT_EQ (late[0], std::make_pair (1, false));
}

TEST_F (DialogKitTest, NothingIsShownWithoutAParentOrAContent)
{
    int calls = 0;
    // Counted beforehand, so that a host added and left behind would show even if it were never
    // registered as a dialog.
    const auto children = window->getNumChildComponents();

    EXPECT_EQ (showConfirmDialog (nullptr, "T", "M", "", "", [&] (int) { ++calls; }), nullptr);
    // The content function returns null and the wiring is null as well, so the call must give up
    // before it uses either.
    EXPECT_EQ (showDialog (window.get(), [] { return std::unique_ptr<VelModalContent>(); }, nullptr,
                           [&] (VelModalContent*, int) { ++calls; }),
               nullptr);
    // A callback that was posted rather than called would be counted here, before the check.
    runPendingMessages();

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (window->getNumChildComponents(), children);
    EXPECT_EQ (window->getOpenDialogCount(), 0);
}

TEST (DialogTextField, EscapeLeavesTheFieldAndReturnRunsOnConfirm)
{
    // Used without a parent or an editor, and at first without onConfirm.
    VelDialogTextEditor field;
    int confirms = 0;

    // Returning false lets Escape climb to the dialog, which cancels on it.
    EXPECT_FALSE (field.keyPressed (escape)) << "the framework's field would swallow it";
    EXPECT_TRUE (field.keyPressed (juce::KeyPress ('x', {}, 'x')));

    field.onConfirm = [&] { ++confirms; };
    field.keyPressed (returnKey);
    EXPECT_EQ (confirms, 1);
    // Return must run onConfirm without adding a line break to the text.
    EXPECT_EQ (field.getText(), "x");
}
} // namespace
