// The learn page of the tuning panel and P1's display switches: their read-outs, and
// learning driven from the START button while a real kick track plays.

#include "EditorTestSupport.h"

#include "editor/LearnReadout.h"
#include "look/Colours.h"
#include "engine/ParameterIds.h"
#include "tools/common/DrumTrack.h"
#include "widgets/LearnProgressBar.h"

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;
using zolv::BarButton;

// True when the fill equals the accent exactly; getAppearance is asked with both flags false, so a
// button that changes its look for either flag is judged by its plain state.
bool isAccent (BarButton& button)
{
    return button.getAppearance (false, false).fill == zolv::colours::accent;
}

// Builds a left press at (5, 5) with one click and no drag, the press position and time being
// those of the event itself. The tests pass it straight to mouseDown and mouseUp, so press and
// release can be checked separately, which triggerClick does not allow.
juce::MouseEvent leftMouseEvent (juce::Component& target)
{
    const juce::Point<float> position { 5.0f, 5.0f };
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false };
}

// Needs neither window nor processor: each row is handed to describeLearnStatus as plain values,
// so the rules for rounding, status words and bar length are pinned down apart from any learning
// run.
TEST (LearnReadout, TextsAndProgressForEachStatus)
{
    // The first six columns are the inputs, in the order in which they are passed on below; the
    // others are the expected texts and bar position. A new row must keep that order, since
    // nothing but position ties a value to its meaning.
    const struct
    {
        bool learning, hasProfile;
        int hits;
        float elapsed;
        int mode;
        float confidence;
        const char *status, *modeText, *hitsText, *confidenceText;
        float progress;
    } cases[] {
        { false, true, 0, 0.0f, 1, 0.0f, "PROFILE WEAK", "MODE: KICK", "HITS: 0/10", "CONF: 0%", 0.0f },
        { false, true, 2, 0.0f, 1, 20.0f, "PROFILE WEAK", "MODE: KICK", "HITS: 2/10", "CONF: 20%", 0.2f },
        { false, true, 3, 0.0f, 2, 40.2f, "PROFILE READY", "MODE: SNARE", "HITS: 3/10", "CONF: 40%", 0.3f },
        { false, true, 5, 0.0f, 3, 55.0f, "PROFILE READY", "MODE: TOMS", "HITS: 5/10", "CONF: 55%", 0.5f },
        { false, true, 6, 0.0f, 1, 60.0f, "PROFILE STRONG", "MODE: KICK", "HITS: 6/10", "CONF: 60%", 0.6f },
        { false, true, 9, 0.0f, 1, 90.0f, "PROFILE STRONG", "MODE: KICK", "HITS: 9/10", "CONF: 90%", 0.9f },
        { false, true, 10, 0.0f, 1, 97.2f, "PROFILE COMPLETE", "MODE: KICK", "HITS: 10/10", "CONF: 97%", 1.0f },
        // Halves go away from zero, not to the even neighbour.
        { false, true, 10, 0.0f, 1, 97.5f, "PROFILE COMPLETE", "MODE: KICK", "HITS: 10/10", "CONF: 98%", 1.0f },
        { false, true, 1, 0.0f, 1, 0.5f, "PROFILE WEAK", "MODE: KICK", "HITS: 1/10", "CONF: 1%", 0.1f },
        // A run reads its elapsed time with one decimal, whatever the profile holds.
        { true, false, 4, 3.2f, 1, 40.0f, "LEARNING 3.2s", "MODE: KICK", "HITS: 4/10", "CONF: 40%", 0.4f },
        { true, true, 0, 0.0f, 2, 0.0f, "LEARNING 0.0s", "MODE: SNARE", "HITS: 0/10", "CONF: 0%", 0.0f },
        { true, false, 0, 9.96f, 3, 0.0f, "LEARNING 10.0s", "MODE: TOMS", "HITS: 0/10", "CONF: 0%", 0.0f },
        // Idle, and modes outside 1..3; a count above ten still fills the bar.
        { false, false, 0, 0.0f, 0, 0.0f, "LEARN IDLE", "MODE: NONE", "HITS: 0/10", "CONF: 0%", 0.0f },
        { false, false, 12, 0.0f, 4, 100.0f, "LEARN IDLE", "MODE: NONE", "HITS: 12/10", "CONF: 100%", 1.0f },
    };

    for (const auto& c : cases)
    {
        // Several rows share a status text, so the hit count is added to tell them apart in a
        // failure message.
        SCOPED_TRACE (c.status + std::string (", hits ") + std::to_string (c.hits));
        const auto readout = zolv::describeLearnStatus ({ c.learning, c.hasProfile, c.hits, c.elapsed, c.mode, c.confidence });
        EXPECT_EQ (readout.status, c.status);
        EXPECT_EQ (readout.mode, c.modeText);
        EXPECT_EQ (readout.hits, c.hitsText);
        EXPECT_EQ (readout.confidence, c.confidenceText);
        EXPECT_FLOAT_EQ (readout.progress, c.progress);
    }
}

struct LearnControlsTest : EditorFixture
{
    // The order matters: the window has to exist before its panel can be toggled, and the page
    // button is clicked after that. triggerClick only posts the click, so the messages must run
    // before a test looks at the page.
    void openOnLearnPage()
    {
        open().toggleTuningPanel();
        get<BarButton> ("pageButton2").triggerClick();
        runPendingMessages();
    }

    /** One block of the track (or of silence) through the processor, then the messages
        the processor posts, as a host with the window open would run them. */
    void play (const juce::AudioBuffer<float>* track, int start, int length = 512)
    {
        // Starts as stereo silence, which is what a null track leaves in it. With a track, start +
        // length must stay within its samples and it must have two channels, because copyFrom does
        // not wrap or pad.
        juce::AudioBuffer<float> block (2, length);
        block.clear();
        if (track != nullptr)
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, *track, channel, start, length);

        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        runPendingMessages();
    }

    juce::String text (const char* labelId) { return get<juce::Label> (labelId).getText(); }
    BarButton& button (const char* id) { return get<BarButton> (id); }
};

// Checks the whole chain from button press to labels. After each block the labels are compared
// with the processor's own status, so a read-out that lags behind by a block fails here.
TEST_F (LearnControlsTest, StartOnAKickTrackLearnsTenHitsAndTheReadoutsFollowTheRun)
{
    zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), 48000.0);
    // The kit is read from a folder that may be absent on a given machine; the test is then
    // skipped with the reason and not counted as failed.
    if (const auto available = kit.checkAvailable(); available.failed())
        GTEST_SKIP() << available.getErrorMessage();

    zolv::tools::DrumTrack track;
    ASSERT_TRUE (zolv::tools::buildDrumTrack (kit, zolv::tools::kickMicRockPattern (8), 2, 0.0, track).wasOk());

    // Set before START, because a run learns for the mode in force and none starts at mode 0, as
    // the next test shows.
    setParameter (processor, ids::mode, 1.0f);
    openOnLearnPage();
    auto& start = button ("learnStartButton");
    EXPECT_EQ (text ("learnStatusLabel"), "LEARN IDLE");

    // START answers the press: the release does not click it a second time (which
    // would ask for a stop).
    start.mouseDown (leftMouseEvent (start));
    // No block has been processed yet, so this text comes from the press alone.
    EXPECT_EQ (start.getButtonText(), "STOP");
    start.mouseUp (leftMouseEvent (start));
    runPendingMessages();

    // Each hit count is stored once, when it first differs from the one before. A count that jumps
    // or falls back stays visible in the list, for example 0, 1, 3.
    std::vector<int> hitsShown;
    int position = 0;

    // Only whole blocks are played, so the last samples of the track may be left out. After the
    // loop, position is the start of the block in which the run ended, or lies past the last whole
    // block if it never did.
    for (; position + 512 <= track.audio.getNumSamples(); position += 512)
    {
        play (&track.audio, position);
        // Read after the messages have run, so the labels below have had their chance to catch up
        // with this same block.
        const auto status = processor.getLearnStatus().read();
        if (! status.learning)
            break;

        // Asserted and not merely expected: otherwise one wrong text would be reported again for
        // every remaining block.
        ASSERT_TRUE (text ("learnStatusLabel").startsWith ("LEARNING ")) << position;
        ASSERT_EQ (start.getButtonText(), "STOP");
        if (hitsShown.empty() || hitsShown.back() != status.hits)
        {
            hitsShown.push_back (status.hits);
            EXPECT_EQ (text ("learnHitsLabel"), "HITS: " + juce::String (status.hits) + "/10");
            EXPECT_NEAR (get<zolv::LearnProgressBar> ("learnProgressBar").progress, (float) status.hits / 10.0f, 1.0e-6f);
        }
    }

    // While learning, START and the learn page's button both wear the accent.
    EXPECT_TRUE (isAccent (button ("pageButton2")));

    // Counted one by one, ended by the tenth hit well before the 10 s limit.
    const std::vector<int> oneByOne { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // Ten is missing on purpose: the block that brings the tenth hit also ends the run, so the
    // loop breaks before that count is stored.
    EXPECT_EQ (hitsShown, oneByOne);
    // 10 * 48000 is ten seconds in samples at the kit's rate. Ending earlier shows that the hits
    // stopped the run and not the time limit.
    EXPECT_LT (position, 10 * 48000);

    const auto status = processor.getLearnStatus().read();
    EXPECT_TRUE (status.hasProfile);
    EXPECT_EQ (status.hits, 10);
    EXPECT_TRUE (processor.getLearnProfileForSaving().valid);

    EXPECT_EQ (text ("learnStatusLabel"), "PROFILE COMPLETE");
    EXPECT_EQ (text ("learnModeLabel"), "MODE: KICK");
    EXPECT_EQ (text ("learnHitsLabel"), "HITS: 10/10");
    // lround takes halves away from zero, as the read-out does, so a confidence of 97.5 gives 98
    // on both sides.
    EXPECT_EQ (text ("learnConfidenceLabel"), "CONF: " + juce::String (std::lround (status.confidence)) + "%");
    // Recorded kicks differ from one another, so only a lower bound is asked for; the exact figure
    // for identical hits is tested on the engine.
    EXPECT_GE (status.confidence, 70.0f);
    EXPECT_EQ (get<zolv::LearnProgressBar> ("learnProgressBar").progress, 1.0f);
    // Nobody pressed STOP: the button has to return to START because the run ended by itself.
    EXPECT_EQ (start.getButtonText(), "START");
    EXPECT_FALSE (isAccent (start));

    // CLEAR empties the profile at the next block.
    button ("learnClearButton").triggerClick();
    runPendingMessages();
    // A null track plays 512 silent samples, enough for the request to be carried out without
    // bringing in a new hit.
    play (nullptr, 0);
    EXPECT_EQ (text ("learnStatusLabel"), "LEARN IDLE");
    EXPECT_EQ (text ("learnModeLabel"), "MODE: NONE");
    EXPECT_EQ (text ("learnHitsLabel"), "HITS: 0/10");
    EXPECT_EQ (text ("learnConfidenceLabel"), "CONF: 0%");
    EXPECT_EQ (get<zolv::LearnProgressBar> ("learnProgressBar").progress, 0.0f);
    EXPECT_FALSE (processor.getLearnProfileForSaving().valid);
}

// Plays silence only, so it needs no drum kit. It separates the button's text, which changes on
// the press, from its accent, which waits for the processor.
TEST_F (LearnControlsTest, StartShowsTheRequestAtOnceAndTheProcessorsAnswerAfterTheNextBlock)
{
    setParameter (processor, ids::mode, 1.0f);
    openOnLearnPage();
    auto& start = button ("learnStartButton");

    start.mouseDown (leftMouseEvent (start));
    start.mouseUp (leftMouseEvent (start));
    EXPECT_EQ (start.getButtonText(), "STOP");
    EXPECT_FALSE (isAccent (start));   // not learning yet: the audio thread has not run

    play (nullptr, 0);
    EXPECT_TRUE (processor.getLearnStatus().learning.load());
    EXPECT_EQ (start.getButtonText(), "STOP");
    EXPECT_TRUE (isAccent (start));
    EXPECT_TRUE (isAccent (button ("pageButton2")));
    // One block of 512 samples lasts about 11 ms at 48 kHz, which still prints as 0.0 with one
    // decimal.
    EXPECT_EQ (text ("learnStatusLabel"), "LEARNING 0.0s");
    EXPECT_EQ (text ("learnModeLabel"), "MODE: KICK");

    // STOP: the text follows the press, the run ends at the next block.
    start.mouseDown (leftMouseEvent (start));
    start.mouseUp (leftMouseEvent (start));
    EXPECT_EQ (start.getButtonText(), "START");
    play (nullptr, 0);
    EXPECT_FALSE (processor.getLearnStatus().learning.load());
    EXPECT_EQ (start.getButtonText(), "START");
    // The run caught no hit, so there is no profile and the status goes back to idle instead of
    // one of the PROFILE texts.
    EXPECT_EQ (text ("learnStatusLabel"), "LEARN IDLE");
    EXPECT_FALSE (isAccent (start));

    // In "Basic" no run starts: STOP until the processor has answered, then START again.
    setParameter (processor, ids::mode, 0.0f);
    start.mouseDown (leftMouseEvent (start));
    start.mouseUp (leftMouseEvent (start));
    EXPECT_EQ (start.getButtonText(), "STOP");
    play (nullptr, 0);
    EXPECT_FALSE (processor.getLearnStatus().learning.load());
    EXPECT_EQ (start.getButtonText(), "START");
    EXPECT_EQ (text ("learnStatusLabel"), "LEARN IDLE");
}

TEST_F (LearnControlsTest, ToggleButtonsSwitchTheProcessorAndEveryWindowFollows)
{
    auto& tuning = processor.getTuningValues();
    // Set before either window opens, so both must take their first state from the processor's
    // tuning values and not from a default of their own.
    tuning.setLearnApply (true);
    open();
    // A second editor on the same processor. It is a local, so it goes before the fixture's own
    // window and processor do.
    ZOLVAPAudioProcessorEditor second (processor);
    runPendingMessages();

    auto& enable = button ("learnEnableButton");
    auto& graph = button ("graphModeButton");
    auto& debleed = button ("debleedVariantButton");
    auto& theirGraph = control<BarButton> (second, "graphModeButton");
    auto& theirDebleed = control<BarButton> (second, "debleedVariantButton");

    // Opened while the profile is applied.
    EXPECT_EQ (enable.getButtonText(), "LEARN: ON");
    EXPECT_TRUE (enable.getToggleState());
    EXPECT_TRUE (isAccent (enable));

    // The rows build on each other: each gives the full state after its click, including what
    // earlier clicks left behind. The first row expects graph 2 without a graph click, so that is
    // the starting value; two graph clicks then go 2, 1, 2. Rows cannot be reordered without
    // working out the later ones again.
    const struct { BarButton& clicked; bool apply; int graphToggle; bool debleedLive; const char *enableText, *graphText, *debleedText; } steps[] {
        { enable, false, 2, false, "LEARN: OFF", "GRAPH: C", "Deb MIX" },
        { graph, false, 1, false, "LEARN: OFF", "GRAPH: B", "Deb MIX" },
        { graph, false, 2, false, "LEARN: OFF", "GRAPH: C", "Deb MIX" },
        { debleed, false, 2, true, "LEARN: OFF", "GRAPH: C", "Deb LIV" },
        { enable, true, 2, true, "LEARN: ON", "GRAPH: C", "Deb LIV" },
        { debleed, true, 2, false, "LEARN: ON", "GRAPH: C", "Deb MIX" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.clicked.getComponentID() + " -> " + step.enableText + ", " + step.graphText + ", " + step.debleedText);
        // All clicks land in the first window; the second can only learn of them through the
        // shared values and the messages.
        step.clicked.triggerClick();
        runPendingMessages();

        EXPECT_EQ (tuning.getLearnApply(), step.apply);
        EXPECT_EQ (tuning.getGraphToggle(), step.graphToggle);
        EXPECT_EQ (tuning.getDebleedLive(), step.debleedLive);

        for (auto* editor : { window.get(), &second })
        {
            auto& editorEnable = control<BarButton> (*editor, "learnEnableButton");
            EXPECT_EQ (editorEnable.getButtonText(), step.enableText);
            EXPECT_EQ (editorEnable.getToggleState(), step.apply);
            EXPECT_EQ (isAccent (editorEnable), step.apply);
        }

        for (auto* shown : { &graph, &theirGraph })
            EXPECT_EQ (shown->getButtonText(), step.graphText);
        for (auto* shown : { &debleed, &theirDebleed })
            EXPECT_EQ (shown->getButtonText(), step.debleedText);

        // Unlike the learn switch, the graph button does not light up, whichever graph is chosen.
        EXPECT_FALSE (isAccent (graph));
    }
}
} // namespace
