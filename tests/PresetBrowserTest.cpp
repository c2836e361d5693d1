/*
 * Tests the preset browser from its data up to its window. Preset references are turned into typed
 * rows, a content component shows those rows in a scrolling list with collapsible groups, and the
 * browser puts that content in a callout above a click catcher inside an editor. Mouse events are
 * built by hand and sent straight to the components, and a log records the callbacks in order.
 * Fades, timers and deferred deletion need the message loop, so tests that depend on them run it
 * explicitly.
 */
#include "EditorTestSupport.h"

#include "editor/popups/CalloutPlacement.h"
#include "editor/popups/PresetBrowser.h"
#include "editor/popups/PresetCalloutContent.h"
#include "editor/popups/PresetRows.h"
#include "look/TransparentCalloutLaf_Global.h"
#include "presets/PresetList.h"

namespace
{
using namespace zolv::test;
using zolv::PresetBrowser;
using zolv::PresetList;
using VelDialog::ExpansionMap;
using VelDialog::PresetCalloutContent;
using VelDialog::PresetRow;

// Deliberately unsorted input: the expected rows below come out in name order, so the sorting is
// exercised too.
const juce::StringArray shippedPresets {
    "Factory/Toms Super Tight", "Factory/Default", "Factory/Snare Starting Point", "Factory/Kick Natural Decay",
    "Factory/Toms Natural Decay", "Factory/Kick Super Tight", "Factory/Snare Natural Decay",
    "Factory/Kick Starting Point", "Factory/Toms Starting Point", "Factory/Snare Super Tight",
};

juce::StringArray shippedPlus (const juce::StringArray& more)
{
    // Works on a copy, so the shared list stays as it is for other tests.
    auto references = shippedPresets;
    references.addArray (more);
    return references;
}

// Takes the same two steps for every test: PresetList digests the references, then buildPresetRows
// makes the rows and marks the active one. An active reference that is not in the list marks no
// row.
std::vector<PresetRow> rowsFor (const juce::StringArray& references, const juce::String& active = "Factory/Default")
{
    PresetList list;
    list.setReferences (references);
    return VelDialog::buildPresetRows (list.getEntries(), active);
}

/** Rows as "type:text", with a "*" on the current preset. */
juce::StringArray describe (const std::vector<PresetRow>& rows)
{
    // The type numbers in the expected texts are 0 for a group header, 1 for a preset, 2 for the
    // separator, 3 for save and 4 for delete.
    juce::StringArray lines;
    for (const auto& row : rows)
        lines.add (juce::String (row.type) + ":" + row.text + (row.selected ? "*" : ""));
    return lines;
}

// Makes a single left click without dragging. The position is relative to the target, which is
// also the originating component, so handlers that convert coordinates get the right place.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<int> position)
{
    const auto pos = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, pos, now, 1, false };
}

/** The list's own component that draws a row, while the row is on screen. */
juce::Component* rowComponentOf (juce::ListBox& list, int row)
{
    // The list reuses a small set of row components while scrolling, so hidden ones are skipped
    // and the rest are asked which row they show now. A row scrolled out of view has no component
    // here and gives nullptr.
    for (auto* child : list.getViewport()->getViewedComponent()->getChildren())
        if (child->isVisible() && list.getRowNumberOfComponent (child) == row)
            return child;

    return nullptr;
}

/** Presses and releases the mouse on a visible row, as the list's own row component
    receives it (a row that is already selected acts on the release). */
void clickRow (PresetCalloutContent& content, int row)
{
    // Handling the press can close the browser or rebuild the list and so delete this component.
    // The safe pointer turns null in that case, and the release is then left out.
    juce::Component::SafePointer<juce::Component> rowComponent (rowComponentOf (content.getList(), row));
    // A failed ASSERT returns from this helper only; the calling test carries on after the failure
    // is recorded.
    ASSERT_NE (rowComponent, nullptr) << "row " << row << " is not on screen";

    rowComponent->mouseDown (mouseAt (*rowComponent, { 20, 10 }));
    if (rowComponent != nullptr)
        rowComponent->mouseUp (mouseAt (*rowComponent, { 20, 10 }));
}

/** Runs the message loop (timers included) for the given time. */
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // The call returns at once when no message is waiting. The short sleep keeps the loop from
    // spinning while a timer is still to come.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

/** What the browser's callbacks were asked to do, in order. */
struct CallLog
{
    juce::StringArray calls;

    // The callbacks capture this log by pointer, so it must still exist whenever one of them runs.
    PresetBrowser::Callbacks callbacks()
    {
        return { [this] (const juce::String& reference) { calls.add ("select " + reference); },
                 [this] { calls.add ("save"); },
                 [this] { calls.add ("delete"); },
                 [this] { calls.add ("close"); } };
    }
};

/** A content as the browser sizes it: as wide as the header's preset buttons. */
std::unique_ptr<PresetCalloutContent> makeContent (const juce::StringArray& references, const juce::String& active,
                                                   ExpansionMap& expansion, CallLog* log = nullptr, bool canDelete = true)
{
    // Without a log the callbacks stay empty functions, for tests that look only at rows, sizes or
    // scrolling.
    auto callbacks = log != nullptr ? log->callbacks() : PresetBrowser::Callbacks {};
    // The content keeps the address of the expansion map and writes to it on header clicks, so the
    // caller's map has to outlive the content.
    auto content = std::make_unique<PresetCalloutContent> (rowsFor (references, active), callbacks.onSelect,
                                                           callbacks.onSave, callbacks.onDelete, canDelete,
                                                           &expansion, callbacks.onClose);
    // The constructor has already chosen the height from the number of rows; only the width is
    // supplied here, 34 + 404 + 34 = 472.
    content->setSize (472, content->getHeight());
    return content;
}

// Integer division, so a row that is partly scrolled off still counts as the top one. A view
// position of 56 with rows of 28 gives row 2.
int topVisibleRow (PresetCalloutContent& content)
{
    return content.getList().getViewport()->getViewPositionY() / PresetCalloutContent::rowHeight;
}

bool scrollBarShown (PresetCalloutContent& content)
{
    return content.getList().getViewport()->getVerticalScrollBar().isVisible();
}

/** A stand-in for the editor: the header's three preset buttons and a browser. */
struct TestEditor : juce::Component
{
    TestEditor()
    {
        // The same size as the window in the placement test, leaving room for the tallest panel
        // below the buttons.
        setSize (880, 416);
        for (auto* button : { &previous, &name, &next })
            addAndMakeVisible (*button);
        previous.setBounds (172, 15, 34, 34);
        name.setBounds (206, 15, 404, 34);
        next.setBounds (610, 15, 34, 34);
    }

    void openBrowser (CallLog& log, const juce::String& active = "Factory/Default")
    {
        // Deleting is allowed only when the active preset lies outside the "Factory/" folder, so
        // with the default argument it is off.
        browser.open (*this, PresetBrowser::anchorFor (previous, name, next), rowsFor (shippedPresets, active),
                      log.callbacks(), ! active.startsWith ("Factory/"), expansion);
    }

    juce::TextButton previous { "<" }, name { "Default" }, next { ">" };
    // Declared before the browser, so it is destroyed after it: an open browser still refers to
    // this map.
    ExpansionMap expansion;
    PresetBrowser browser;
};

//==============================================================================
TEST (PresetRows, ShippedPresetsFormTheFactoryGroupThenTheActions)
{
    // The ten presets plus one header and three action rows make 14, the count that the sizes and
    // scroll positions in later tests build on.
    const auto rows = rowsFor (shippedPresets, "Factory/Kick Super Tight");

    EXPECT_EQ (describe (rows), juce::StringArray ({
        "0:FACTORY", "1:Default", "1:Kick Natural Decay", "1:Kick Starting Point", "1:Kick Super Tight*",
        "1:Snare Natural Decay", "1:Snare Starting Point", "1:Snare Super Tight", "1:Toms Natural Decay",
        "1:Toms Starting Point", "1:Toms Super Tight", "2:", "3:", "4:" }));

    // A header's key is its folder name in the original case, and a preset's key is its full
    // reference. The upper-case form is display text only.
    EXPECT_EQ (rows[0].key, "Factory");
    EXPECT_EQ (rows[4].key, "Factory/Kick Super Tight");
    for (size_t i = 1; i <= 10; ++i)
        EXPECT_TRUE (rows[i].isFactory) << i;
    for (size_t i = 11; i < rows.size(); ++i)
        EXPECT_TRUE (rows[i].key.isEmpty() && ! rows[i].selected) << i;

    // An empty preset folder still lists Default under FACTORY.
    EXPECT_EQ (describe (rowsFor ({})), juce::StringArray ({ "0:FACTORY", "1:Default*", "2:", "3:", "4:" }));
}

TEST (PresetRows, FoldersBecomeGroupsAndLooseNamesGoUnderUserPresets)
{
    // The first slash splits folder from name, so "User/Drums/Snare 1" is shown as "Drums/Snare 1"
    // in the group "User". "/Leading" has an empty folder and counts as loose.
    const auto rows = rowsFor ({ "Factory/Default", "User/Drums/Snare 1", "User/Preset 10", "User/Preset 2",
                                 "user/lower", "Kit 10/A", "Kit 2/B", "Loose", "/Leading", "default", "Factory/" },
                               "User/Drums/Snare 1");

    // FACTORY comes first and USER PRESETS last, with the folders between them. Numbers are
    // compared as numbers, so KIT 2 precedes KIT 10. "User" and "user" differ in case and stay two
    // groups, although both headers read USER.
    EXPECT_EQ (describe (rows), juce::StringArray ({
        "0:FACTORY", "1:Default",
        "0:KIT 2", "1:B",
        "0:KIT 10", "1:A",
        "0:USER", "1:Drums/Snare 1*", "1:Preset 2", "1:Preset 10",
        "0:USER", "1:lower",
        // A name without a folder; "default" repeats a factory name and "Factory/" is no preset.
        "0:USER PRESETS", "1:Leading", "1:Loose",
        "2:", "3:", "4:" }));

    EXPECT_EQ (rows[6].key, "User");
    EXPECT_EQ (rows[10].key, "user");
    EXPECT_EQ (rows[12].key, "User Presets");
    EXPECT_FALSE (rows[7].isFactory);

    // The current preset is matched exactly: a name equal but for case is another preset.
    const auto caseRows = rowsFor ({ "User/My Preset", "User/my preset" }, "User/my preset");
    // Row 0 is the USER header. Default is not added here, as it is for an empty list, because the
    // references are not empty.
    EXPECT_EQ (describe (caseRows)[1], "1:My Preset");
    EXPECT_EQ (describe (caseRows)[2], "1:my preset*");
}

//==============================================================================
TEST (PresetCalloutContent, FourteenRowsScrollInA344PixelPanel)
{
    ExpansionMap expansion;
    auto content = makeContent (shippedPresets, "Factory/Default", expansion);

    // 14 rows need 14 * 28 = 392 pixels, but the panel stops at twelve rows: 336 plus an inset of
    // 4 above and below gives 344. The list keeps 336 of that and has to scroll.
    EXPECT_EQ (content->getNumRows(), 14);
    EXPECT_EQ (content->getHeight(), 344);
    EXPECT_EQ (content->getList().getBounds(), juce::Rectangle<int> (4, 4, 464, 336));
    EXPECT_EQ (content->getList().getName(), "PresetList");
    EXPECT_TRUE (scrollBarShown (*content));
    // Building the content already enters the group in the map as expanded; at() would throw if
    // the entry were absent.
    EXPECT_TRUE (expansion.at ("Factory"));

    // Height is rows * 28 + 8, up to twelve rows: 4 rows give 120, 11 give 316, and 40 are held at
    // 344.
    const struct { int rows; int height; } heights[] { { 1, 36 }, { 4, 120 }, { 11, 316 }, { 12, 344 }, { 40, 344 } };
    for (const auto& h : heights)
        EXPECT_EQ (PresetCalloutContent::heightForRows (h.rows), h.height) << h.rows;
}

TEST (PresetCalloutContent, CollapsedGroupsShrinkThePanelAndStayCollapsed)
{
    ExpansionMap expansion;
    auto content = makeContent (shippedPresets, "Factory/Default", expansion);

    // Default is the current preset, so the list opens at the top and the header is on screen to
    // be clicked.
    clickRow (*content, 0);
    EXPECT_FALSE (expansion.at ("Factory"));
    EXPECT_EQ (describe (content->getVisibleRows()), juce::StringArray ({ "0:FACTORY", "2:", "3:", "4:" }));
    EXPECT_EQ (content->getHeight(), 120);
    EXPECT_FALSE (scrollBarShown (*content));
    // The current preset is now hidden inside the group, so no row may stay selected; otherwise
    // the highlight would move to whichever row took its index.
    EXPECT_EQ (content->getList().getNumSelectedRows(), 0);
    // Collapsing only filters what is shown. The full set of rows is kept, so expanding can
    // restore it.
    EXPECT_EQ (content->getAllRows().size(), 14u);

    // The next opening reads the same map.
    auto reopened = makeContent (shippedPresets, "Factory/Default", expansion);
    EXPECT_EQ (reopened->getNumRows(), 4);
    EXPECT_EQ (reopened->getHeight(), 120);

    clickRow (*reopened, 0);
    EXPECT_TRUE (expansion.at ("Factory"));
    EXPECT_EQ (reopened->getNumRows(), 14);
    EXPECT_EQ (reopened->getHeight(), 344);

    // Without a map of the caller's, the content keeps its own.
    PresetCalloutContent own (rowsFor (shippedPresets), nullptr, nullptr, nullptr, true, nullptr, nullptr);
    // The constructor was given a null map, and collapsing must still work: 14 rows become 4.
    own.setSize (472, own.getHeight());
    clickRow (own, 0);
    EXPECT_EQ (own.getNumRows(), 4);
}

TEST (PresetCalloutContent, OpensWithTheCurrentPresetAsTheSecondVisibleRow)
{
    // Eight user presets give 23 rows, so every factory preset can scroll to the second place.
    const auto references = shippedPlus ({ "User/U1", "User/U2", "User/U3", "User/U4",
                                           "User/U5", "User/U6", "User/U7", "User/U8" });

    const struct { const char* active; int currentRow; int topRow; } cases[] {
        { "Factory/Default", 1, 0 },
        { "Factory/Snare Super Tight", 7, 6 },
        { "Factory/Toms Super Tight", 10, 9 },
        { "User/U8", 19, 11 },      // the list cannot scroll past its end
        { "User/Missing", -1, 0 },
    };

    // The top row is the current row minus one, limited to 0 and to the last scroll position. With
    // 23 rows and 12 in view that limit is 11, so row 19 asks for 18 and gets 11. A reference that
    // is not found leaves the list at the top with no selection.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.active);
        ExpansionMap expansion;
        auto content = makeContent (references, c.active, expansion);

        // Scrolling waits until the list has a size; makeContent sets one, so nothing is left to
        // do.
        EXPECT_FALSE (content->isScrollPending());
        EXPECT_EQ (content->getList().getSelectedRow(), c.currentRow);
        EXPECT_EQ (topVisibleRow (*content), c.topRow);
    }
}

TEST (PresetCalloutContent, RowClicksRunTheirCallbacks)
{
    // Rows of the shipped list: 0 header, 1..10 presets (1 is current), 11 separator, 12 save, 13 delete.
    const struct { int row; bool canDelete; const char* calls; } cases[] {
        { 3, true, "select Factory/Kick Starting Point, close" },
        { 1, true, "select Factory/Default, close" },     // the current preset acts on the release
        { 12, true, "save, close" },
        { 13, true, "delete, close" },
        { 13, false, "close" },                            // a factory preset only closes the browser
        { 11, true, "" },
        { 0, true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + (c.canDelete ? " can delete" : " cannot delete"));
        ExpansionMap expansion;
        CallLog log;
        auto content = makeContent (shippedPresets, "Factory/Default", expansion, &log, c.canDelete);
        // Starts from a known position. Twelve rows fit, so rows 0 to 11 are on screen and only 12
        // and 13 need scrolling before clickRow can find them.
        content->getList().getViewport()->setViewPosition (0, 0);
        if (c.row > 11)
            content->getList().scrollToEnsureRowIsOnscreen (c.row);

        clickRow (*content, c.row);
        // The action is reported before the close, and the order is part of the expectation. A
        // header or separator reports nothing and leaves the browser open.
        EXPECT_EQ (log.calls.joinIntoString (", "), c.calls);
    }
}

TEST (PresetCalloutContent, PaintsTheCurrentPresetDarkAndTheHoveredRowGrey)
{
    ExpansionMap expansion;
    auto content = makeContent (shippedPresets, "Factory/Kick Natural Decay", expansion);
    auto& list = content->getList();
    // pixelOfRow computes its y from the row number alone, which is right only while the list is
    // scrolled to the top.
    list.getViewport()->setViewPosition (0, 0);

    // Inside the pill, left of the text: list inset 4 + pill inset 4 + 2.
    const auto pixelOfRow = [&content] (int row)
    {
        // Each call paints a fresh image, so it shows the hover state of that moment.
        const auto image = content->createComponentSnapshot (content->getLocalBounds(), true, 1.0f);
        return image.getPixelAt (10, 4 + row * PresetCalloutContent::rowHeight + 14);
    };

    // Taken before any hover as the reference for both later comparisons: brighter while hovered,
    // identical again afterwards.
    const auto plain = pixelOfRow (3);
    EXPECT_EQ (pixelOfRow (2), juce::Colour (0xFF1C1C1Cu));

    // y = 94 in the list's coordinates, and 94 / 28 gives row 3.
    list.mouseMove (mouseAt (list, { 100, 3 * 28 + 10 }));
    ASSERT_EQ (list.getHoverRow(), 3);
    const auto hovered = pixelOfRow (3);
    EXPECT_GT (hovered.getBrightness(), plain.getBrightness() + 0.1f);
    EXPECT_EQ (pixelOfRow (2), juce::Colour (0xFF1C1C1Cu));   // the current preset keeps its own pill

    list.mouseExit (mouseAt (list, { 100, -5 }));
    EXPECT_EQ (pixelOfRow (3), plain);
}

//==============================================================================
TEST (HoverListBox, FollowsTheMouseOverTheRows)
{
    ExpansionMap expansion;
    auto content = makeContent (shippedPresets, "Factory/Default", expansion);
    auto& list = content->getList();
    int exits = 0;
    list.onMouseExit = [&exits] { ++exits; };

    const struct { int viewY; juce::Point<int> position; int row; } cases[] {
        { 0, { 100, 0 }, 0 },
        { 0, { 100, 27 }, 0 },
        { 0, { 100, 28 }, 1 },
        { 0, { 100, 335 }, 11 },
        { 56, { 100, 335 }, 13 },     // scrolled to the end: the last row
        { 56, { 100, 10 }, 2 },
        { 0, { 464, 10 }, -1 },       // beside the list
        { 0, { 100, -1 }, -1 },
    };

    for (const auto& c : cases)
    {
        // The hovered row is (view position + y) / 28. At position 56, the furthest for 14 rows, y
        // = 335 gives 391 / 28, row 13; at position 0 it gives row 11. x = 464 is the first column
        // outside the list.
        list.getViewport()->setViewPosition (0, c.viewY);
        list.mouseMove (mouseAt (list, c.position));
        EXPECT_EQ (list.getHoverRow(), c.row) << c.viewY << " " << c.position.toString();
    }

    // Leaving a row for the next one keeps the hover; leaving the rows drops it.
    list.getViewport()->setViewPosition (0, 0);
    list.mouseMove (mouseAt (list, { 100, 40 }));
    auto* row1 = rowComponentOf (list, 1);
    ASSERT_NE (row1, nullptr);
    // The position is relative to row 1, whose top is at 28, so y = 30 is 58 in the list and still
    // over its rows. The hover stays on row 1 until a move reports the new one.
    list.mouseExit (mouseAt (*row1, { 96, 30 }));   // now over row 2
    EXPECT_EQ (list.getHoverRow(), 1);
    EXPECT_EQ (exits, 0);

    // 28 - 40 is -12, above the list, so this exit clears the hover and is the one that calls
    // onMouseExit.
    list.mouseExit (mouseAt (*row1, { 96, -40 }));  // above the list
    EXPECT_EQ (list.getHoverRow(), -1);
    EXPECT_EQ (exits, 1);
}

//==============================================================================
TEST (CalloutPlacement, MatchesTheFrameworkCalloutWithoutArrowOrBorder)
{
    const juce::Rectangle<int> window (880, 416);

    const struct { juce::Rectangle<int> target; juce::Rectangle<int> size; } cases[] {
        { { 172, 3, 472, 34 }, { 472, 344 } },    // the preset buttons: below, left-aligned with them
        { { 172, 3, 472, 34 }, { 472, 120 } },
        { { 172, 3, 472, 34 }, { 300, 120 } },
        { { 700, 380, 100, 20 }, { 200, 100 } },  // no room below or right
        { { 10, 200, 40, 20 }, { 200, 300 } },
        { { 300, 150, 50, 50 }, { 900, 500 } },   // larger than the window
    };

    zolv::TransparentCalloutLaf_Global lookAndFeel;
    juce::Component parent;
    parent.setBounds (window);

    // The framework's own callout serves as the reference: for the same content size, target and
    // window, placeCallout has to return the same rectangle.
    for (const auto& c : cases)
    {
        juce::Component content;
        content.setSize (c.size.getWidth(), c.size.getHeight());

        juce::CallOutBox box (content, c.target, &parent);
        box.setLookAndFeel (&lookAndFeel);
        box.setArrowSize (0.0f);
        // Comes after the look and the arrow size are set, because both affect where the box is
        // placed.
        box.updatePosition (c.target, window);

        EXPECT_EQ (zolv::placeCallout (c.size, c.target, window), box.getBounds())
            << c.target.toString() << " " << c.size.toString();

        box.setLookAndFeel (nullptr);
    }

    // A fixed result beside the comparison: the panel starts at the target's bottom edge, 3 + 34 =
    // 37, and shares its left edge and width.
    EXPECT_EQ (zolv::placeCallout ({ 472, 344 }, { 172, 3, 472, 34 }, window), juce::Rectangle<int> (172, 37, 472, 344));
}

//==============================================================================
using PresetBrowserEditorTest = EditorFixture;

TEST_F (PresetBrowserEditorTest, OpensBelowTheHeaderPresetButtons)
{
    auto& editor = open();
    // The anchor spans the three buttons from the left edge of the first to the right edge of the
    // last, which gives the panel its width of 472.
    const auto anchor = PresetBrowser::anchorFor (get ("prevPresetButton"), get ("presetDisplayButton"),
                                                  get ("nextPresetButton"));
    EXPECT_EQ (anchor, juce::Rectangle<int> (172, 3, 472, 34));

    ExpansionMap expansion;
    CallLog log;
    PresetBrowser browser;
    browser.open (editor, anchor, rowsFor (shippedPresets), log.callbacks(), false, expansion);

    // Stops here if nothing opened, since the callout pointer is used from the next line on.
    ASSERT_TRUE (browser.isOpen());
    auto* callout = browser.getCallout();
    EXPECT_EQ (callout->getParentComponent(), &editor);
    EXPECT_EQ (callout->getBounds(), juce::Rectangle<int> (172, 37, 472, 344));
    EXPECT_EQ (browser.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 472, 344));
    EXPECT_TRUE (callout->isVisible());

    // The catcher covers the editor right under the callout.
    auto& catcher = callout->getClickCatcher();
    EXPECT_EQ (catcher.getBounds(), editor.getLocalBounds());
    // Children are ordered from back to front, so the last index is the topmost. The catcher must
    // lie above the editor's other children but below the callout, or it would take the clicks
    // meant for the rows.
    EXPECT_EQ (editor.getIndexOfChildComponent (callout), editor.getNumChildComponents() - 1);
    EXPECT_EQ (editor.getIndexOfChildComponent (&catcher), editor.getNumChildComponents() - 2);

    // Collapsing the group shrinks the callout where it is.
    clickRow (*browser.getContent(), 0);
    // The top left corner must not move; only the height follows, 4 * 28 + 8 = 120.
    EXPECT_EQ (callout->getBounds(), juce::Rectangle<int> (172, 37, 472, 120));
    EXPECT_TRUE (log.calls.isEmpty());

    browser.close();
    EXPECT_EQ (log.calls, juce::StringArray ({ "close" }));
    // -1 means no longer a child. The catcher leaves the editor during close() itself, before any
    // message is processed, so it cannot swallow the next click.
    EXPECT_EQ (editor.getIndexOfChildComponent (&catcher), -1);
}

TEST (PresetBrowser, StaysOpenWhereTheFrameworkCalloutDismissesItself)
{
    TestEditor editor;
    CallLog log;
    editor.openBrowser (log);

    // The framework's box deletes itself when dismissed; this pointer turns null then and shows
    // it.
    juce::Component::SafePointer<juce::Component> frameworkBox;
    const bool inForeground = juce::Process::isForegroundProcess();

    if (! inForeground)
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (100, 50);
        frameworkBox = &juce::CallOutBox::launchAsynchronously (std::move (content), { 10, 300, 50, 20 }, &editor);
    }

    // Long enough for the fade-in to finish and for the framework's box to make its periodic
    // checks.
    runMessageLoopFor (2000);

    ASSERT_TRUE (editor.browser.isOpen());
    EXPECT_TRUE (editor.browser.getCallout()->isVisible());
    EXPECT_FLOAT_EQ (editor.browser.getCallout()->getAlpha(), 1.0f);   // the fade-in has finished
    EXPECT_TRUE (log.calls.isEmpty());

    // A process that never had an X focus event is not in the foreground on Linux,
    // and the framework's box closes itself at its first check.
    if (! inForeground)
    {
        EXPECT_EQ (frameworkBox, nullptr);
    }

    // The point lies right of the panel, which ends at x = 644. A press on the catcher closes the
    // browser at once, without waiting for the release.
    editor.browser.getCallout()->getClickCatcher().mouseDown (mouseAt (editor, { 800, 300 }));
    EXPECT_FALSE (editor.browser.isOpen());
    EXPECT_EQ (log.calls, juce::StringArray ({ "close" }));
}

TEST (PresetBrowser, EveryWayOfClosingNotifiesOnce)
{
    using Close = std::function<void (TestEditor&)>;
    const struct { const char* name; Close close; const char* calls; } cases[] {
        { "click outside", [] (TestEditor& e) { e.browser.getCallout()->getClickCatcher().mouseDown (mouseAt (e, { 20, 400 })); }, "close" },
        { "escape", [] (TestEditor& e) { e.browser.getCallout()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, "close" },
        { "caller", [] (TestEditor& e) { e.browser.close(); }, "close" },
        { "preset row", [] (TestEditor& e) { clickRow (*e.browser.getContent(), 2); }, "select Factory/Kick Natural Decay, close" },
        // An onSelect that closes the browser itself, as loading a preset does.
        { "preset row closing first", [] (TestEditor& e) { clickRow (*e.browser.getContent(), 2); }, "select Factory/Kick Natural Decay, close" },
        { "reopened", [] (TestEditor& e) { e.browser.close(); }, "close" },
    };

    // A case gets its own editor and log, so a callout left over from one way of closing cannot
    // affect the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestEditor editor;
        CallLog log;
        auto callbacks = log.callbacks();

        // The callback has to be replaced before open(), which is given the callbacks.
        if (juce::String (c.name) == "preset row closing first")
        {
            const auto select = callbacks.onSelect;
            // Logs the selection first and then closes, so "close" is already reported when the
            // row click comes to its own close. That second one must stay silent.
            callbacks.onSelect = [&editor, select] (const juce::String& reference) { select (reference); editor.browser.close(); };
        }

        editor.browser.open (editor, PresetBrowser::anchorFor (editor.previous, editor.name, editor.next),
                             rowsFor (shippedPresets), callbacks, false, editor.expansion);

        if (juce::String (c.name) == "reopened")
        {
            // Opening again closes the first callout, which tells its own caller.
            editor.openBrowser (log);
            // The first callout's "close" arrives during the second open(). Clearing the log
            // leaves only what the second callout reports.
            EXPECT_EQ (log.calls, juce::StringArray ({ "close" }));
            log.calls.clear();
        }

        // Held safely because the callout outlives close() for a while: it is hidden and detached
        // at once but deleted later, so a click handler running inside it can still return.
        juce::Component::SafePointer<juce::Component> callout (editor.browser.getCallout());
        c.close (editor);

        EXPECT_FALSE (editor.browser.isOpen());
        EXPECT_EQ (log.calls.joinIntoString (", "), c.calls);
        EXPECT_FALSE (callout->isVisible());
        EXPECT_EQ (callout->getParentComponent(), nullptr);

        // The closed callout is deleted from the message loop, and nothing closes twice.
        runPendingMessages();
        EXPECT_EQ (callout, nullptr);
        editor.browser.close();
        EXPECT_EQ (log.calls.joinIntoString (", "), c.calls);
    }
}

TEST (PresetBrowser, ClosingTheEditorDuringTheFadeCallsNothing)
{
    // Declared outside both blocks, so a late callback would still find a live log and be
    // recorded.
    CallLog log;

    // The editor owns the browser.
    {
        auto editor = std::make_unique<TestEditor>();
        editor->openBrowser (log);
        runMessageLoopFor (40);
        // Confirms that the fade is still running; otherwise the test would not reach the case it
        // is about.
        ASSERT_LT (editor->browser.getCallout()->getAlpha(), 1.0f);
        editor.reset();
        // Gives timers left over from the fade time to fire after the editor is gone.
        runMessageLoopFor (300);
    }

    // A browser that outlives its editor closes without calling back.
    {
        PresetBrowser browser;
        ExpansionMap expansion;
        // Created after the browser and the map, which therefore remain valid when the editor is
        // destroyed first.
        auto editor = std::make_unique<TestEditor>();
        browser.open (*editor, { 172, 3, 472, 34 }, rowsFor (shippedPresets), log.callbacks(), true, expansion);
        runMessageLoopFor (40);
        editor.reset();
        runMessageLoopFor (300);
        // Losing the editor detaches the callout but does not close the browser. It stays open
        // until close(), which then cleans up without notifying.
        ASSERT_TRUE (browser.isOpen());
        EXPECT_EQ (browser.getCallout()->getParentComponent(), nullptr);
        browser.close();
        runPendingMessages();
    }

    EXPECT_TRUE (log.calls.isEmpty()) << log.calls.joinIntoString (", ");
}

TEST (PresetBrowser, ReopenGuardHoldsFor220Milliseconds)
{
    PresetBrowser browser;
    // With no close recorded there is nothing to block, even at time 0.
    EXPECT_FALSE (browser.isReopenBlocked (0));

    // The elapsed time is an unsigned difference, so it survives the wrap: 0x10 - 0xFFFFFFF0 is 32
    // and blocks, while 0xCC - 0xFFFFFFF0 is exactly 220 and no longer does.
    const struct { juce::uint32 closedAt; juce::uint32 now; bool blocked; } cases[] {
        { 1000, 1000, true },
        { 1000, 1219, true },
        { 1000, 1220, false },
        { 1000, 5000, false },
        { 0xFFFFFFF0u, 0x00000010u, true },    // the millisecond counter wraps
        { 0xFFFFFFF0u, 0x000000CCu, false },
    };

    for (const auto& c : cases)
    {
        // A new closing time replaces the previous one, so one browser can serve all cases.
        browser.blockReopen (c.closedAt);
        EXPECT_EQ (browser.isReopenBlocked (c.now), c.blocked) << c.closedAt << " " << c.now;
    }
}
} // namespace
