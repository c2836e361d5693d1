// The hidden tuning panel: its six pages, its knobs' units, and the values they write
// into the processor for every open window to follow.

#include "EditorTestSupport.h"

#include "look/Colours.h"
#include "engine/TuningValues.h"
#include "widgets/InteractiveSlider.h"

namespace
{
using namespace zolv::test;
using zolv::BarButton;
using zolv::InteractiveSlider;

/** The page each knob belongs to: P1 holds 0..10, P2 11..18, P3 the INFLUENCE knob,
    P4 to P6 the equaliser values of Kick, Snare and Toms. */
int pageOfKnob (int index)
{
    if (index <= 10) return 0;
    if (index <= 18) return 1;
    if (index == 19) return 2;
    if (index <= 27) return 3;
    if (index <= 37) return 4;
    return 5;
}

const char* const learnPageControls[] { "learnStartButton", "learnClearButton", "learnEnableButton", "learnStatusLabel",
                                        "learnModeLabel", "learnHitsLabel", "learnConfidenceLabel", "learnProgressBar" };
const char* const firstPageExtras[] { "graphModeButton", "debleedVariantButton" };

bool isAccent (BarButton& button)
{
    return button.getAppearance (false, false).fill == zolv::colours::accent;
}

struct TuningPanelTest : EditorFixture
{
    void clickPage (int page)
    {
        get<BarButton> ("pageButton" + juce::String (page)).triggerClick();
        runPendingMessages();
    }

    /** Every knob, caption and page-bound control is shown exactly when its page is. */
    void expectPageShown (int page)
    {
        SCOPED_TRACE ("page P" + std::to_string (page + 1));
        EXPECT_EQ (window->getTuningPage(), page);

        for (int i = 0; i < zolv::numTuningValues; ++i)
        {
            EXPECT_EQ (get ("tuningSlider" + juce::String (i)).isVisible(), pageOfKnob (i) == page) << i;
            EXPECT_EQ (get ("tuningLabel" + juce::String (i)).isVisible(), pageOfKnob (i) == page) << i;
        }

        for (auto* id : learnPageControls)
            EXPECT_EQ (get (id).isVisible(), page == 2) << id;
        for (auto* id : firstPageExtras)
            EXPECT_EQ (get (id).isVisible(), page == 0) << id;

        for (int k = 0; k < 6; ++k)
        {
            auto& button = get<BarButton> ("pageButton" + juce::String (k));
            EXPECT_TRUE (button.isVisible());
            EXPECT_EQ (isAccent (button), k == page) << "P" << k + 1;
        }
    }

    /** Delivers the processor's change message now, as the message loop would. */
    void deliverChangeMessage()
    {
        processor.handleUpdateNowIfNeeded();
        processor.dispatchPendingMessages();
    }
};

TEST_F (TuningPanelTest, PageButtonsShowExactlyTheirPageAndThePageOutlivesClosingThePanel)
{
    auto& editor = open();
    auto& panel = get ("tuningPanel");
    EXPECT_FALSE (panel.isVisible());
    expectPageShown (0);

    // P3 then P4: the learn controls give way to the eight Kick knobs.
    for (const int page : { 2, 3, 1, 5, 4, 0, 3 })
    {
        clickPage (page);
        expectPageShown (page);
    }

    editor.toggleTuningPanel();
    EXPECT_TRUE (panel.isVisible());
    expectPageShown (3);
    editor.toggleTuningPanel();
    EXPECT_FALSE (panel.isVisible());
    editor.toggleTuningPanel();
    EXPECT_TRUE (panel.isVisible());
    expectPageShown (3);

    // A new window starts on P1.
    window.reset();
    open();
    expectPageShown (0);
}

TEST_F (TuningPanelTest, KnobsSitOnTheirPageGrids)
{
    open();

    const struct { const char* id; juce::Rectangle<int> bounds; } expected[] {
        { "pageButton0", { 16, 10, 52, 28 } },
        { "pageButton5", { 316, 10, 52, 28 } },
        // P1 and P2: 64-pixel knobs, captions 2 pixels below.
        { "tuningSlider0", { 16, 48, 64, 64 } },
        { "tuningLabel0", { 16, 114, 64, 16 } },
        { "tuningSlider4", { 336, 48, 64, 64 } },
        { "tuningSlider5", { 336, 152, 64, 64 } },
        { "tuningLabel5", { 336, 218, 64, 16 } },
        { "tuningSlider6", { 16, 152, 64, 64 } },
        { "tuningSlider18", { 256, 152, 64, 64 } },
        { "graphModeButton", { 336, 236, 64, 24 } },
        { "debleedVariantButton", { 96, 236, 64, 24 } },
        { "tuningSlider10", { 336, 264, 64, 64 } },
        { "tuningLabel10", { 336, 330, 64, 16 } },
        // The learn page.
        { "learnStartButton", { 16, 54, 82, 28 } },
        { "learnClearButton", { 108, 54, 82, 28 } },
        { "learnEnableButton", { 200, 54, 116, 28 } },
        { "tuningSlider19", { 16, 96, 64, 64 } },
        { "tuningLabel19", { 16, 162, 64, 16 } },
        { "learnStatusLabel", { 102, 98, 256, 20 } },
        { "learnModeLabel", { 102, 126, 256, 20 } },
        { "learnHitsLabel", { 102, 154, 256, 20 } },
        { "learnConfidenceLabel", { 102, 182, 256, 20 } },
        { "learnProgressBar", { 368, 126, 64, 32 } },
        // The equaliser pages: 58-pixel knobs, six to a row.
        { "tuningSlider20", { 16, 48, 58, 58 } },
        { "tuningLabel25", { 366, 107, 58, 16 } },
        { "tuningSlider27", { 86, 146, 58, 58 } },
        { "tuningLabel27", { 86, 205, 58, 16 } },
        { "tuningSlider37", { 226, 146, 58, 58 } },
        { "tuningSlider43", { 366, 48, 58, 58 } },
        { "tuningSlider45", { 86, 146, 58, 58 } },
    };

    for (const auto& e : expected)
        EXPECT_EQ (get (e.id).getBounds(), e.bounds) << e.id;
}

TEST_F (TuningPanelTest, KnobsShowAndTakeValuesInTheirOwnUnits)
{
    open();

    // text: typed into the knob, empty to keep the value; value: set as a drag would,
    // NaN to keep it. Then what the processor holds and what the knob shows.
    const auto keep = std::numeric_limits<double>::quiet_NaN();
    const struct { int index; const char* caption; const char* text; double value; float stored; const char* shown; } cases[] {
        { 2, "CUT Hz", "", 6000.0, 6000.0f, "6000Hz" },
        { 2, "CUT Hz", "9000", keep, 6000.0f, "6000Hz" },
        { 2, "CUT Hz", "100", keep, 250.0f, "250Hz" },
        { 4, "RETRIG", "", keep, 3.0f, "3.00ms" },
        { 4, "RETRIG", "12.34", keep, 12.3f, "12.30ms" },
        { 21, "K BD dB", "", keep, 12.0f, "12.00dB" },
        { 23, "K SNR M", "-20.5", keep, -20.5f, "-20.50dB" },
        { 10, "GRAPH SPD", "", keep, 5000.0f, "5s" },
        { 10, "GRAPH SPD", "2s", keep, 2000.0f, "2s" },
        { 10, "GRAPH SPD", "750", keep, 750.0f, "750ms" },
        { 0, "REL MS", "0.1s", keep, 100.0f, "100ms" },
        { 3, "DEB REL", "0.1s", keep, 100.0f, "100ms" },
        { 1, "REL SHAPE", "2s", keep, 0.0f, "0%" },   // no seconds here: the text does not parse
        { 19, "INFLUENCE", "", 150.0, 150.0f, "150%" },
        { 8, "W THICK", "", 4.5, 4.5f, "4.50px" },
    };

    auto& tuning = processor.getTuningValues();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption + std::string (" ") + c.text);
        auto& knob = get<InteractiveSlider> ("tuningSlider" + juce::String (c.index));
        EXPECT_EQ (get<juce::Label> ("tuningLabel" + juce::String (c.index)).getText(), c.caption);

        if (juce::String (c.text).isNotEmpty())
            knob.setValue (knob.getValueFromText (c.text), juce::sendNotificationSync);
        if (! std::isnan (c.value))
            knob.setValue (c.value, juce::sendNotificationSync);

        EXPECT_NEAR (tuning.get ((zolv::TuningIndex) c.index), c.stored, 1.0e-4f);
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), c.shown);
    }
}

TEST_F (TuningPanelTest, AKnobChangeReachesTheProcessorAndEveryOpenWindow)
{
    open();
    ZOLVAPAudioProcessorEditor second (processor);
    auto& tuning = processor.getTuningValues();
    auto& mine = get<InteractiveSlider> ("tuningSlider" + juce::String ((int) zolv::cutHz));
    auto& theirs = control<InteractiveSlider> (second, "tuningSlider" + juce::String ((int) zolv::cutHz));

    mine.setValue (1200.0, juce::sendNotificationSync);
    EXPECT_EQ (tuning.get (zolv::cutHz), 1200.0f);
    EXPECT_TRUE (processor.isUpdatePending());
    EXPECT_EQ (theirs.getValue(), 330.0);

    deliverChangeMessage();
    EXPECT_EQ (theirs.getValue(), 1200.0);
    EXPECT_EQ (mine.getValue(), 1200.0);

    // And back: a change made in the second window, and one made by the processor's own
    // setter, show in the first.
    control<InteractiveSlider> (second, "tuningSlider" + juce::String ((int) zolv::kTomL)).setValue (-20.0, juce::sendNotificationSync);
    tuning.set (zolv::wThick, 7.5f);
    deliverChangeMessage();
    EXPECT_EQ (get<InteractiveSlider> ("tuningSlider" + juce::String ((int) zolv::kTomL)).getValue(), -20.0);
    EXPECT_EQ (get<InteractiveSlider> ("tuningSlider" + juce::String ((int) zolv::wThick)).getValue(), 7.5);

    // Loading values into the knobs writes nothing back.
    EXPECT_FALSE (processor.isUpdatePending());
}
} // namespace
