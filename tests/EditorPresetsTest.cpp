/*
 * Drives preset stepping and loading through the editor window and compares the outcome in several
 * places: the window's active reference, the name on the bar button, the reference kept by the
 * slot and the live parameters. Each test starts from an empty user folder, so the list holds the
 * factory presets plus what the test saves. Presets saved by a test are written before the window
 * opens; a file added later needs a refresh of the list.
 */
#include "EditorTestSupport.h"

#include "presets/PresetStore.h"
#include "engine/ParameterIds.h"

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;
using zolv::BarButton;

struct EditorPresetsTest : EditorFixture
{
    EditorPresetsTest()
    {
        // Files left by an earlier run would lengthen the list and move the point where stepping
        // wraps, so the folder is emptied before the test as well as after it.
        userFolder().deleteRecursively();
        userFolder().createDirectory();
    }

    ~EditorPresetsTest() override { userFolder().deleteRecursively(); }

    juce::File userFolder() { return processor.getPresetStore().getUserFolder(); }

    /** Saves the live state as a user preset with the given threshold. */
    void saveUser (const juce::String& name, float threshold)
    {
        // The threshold stays at this value after the save, so a test that wants to see a load
        // take effect has to move it first or load another preset.
        setParameter (processor, ids::threshold, threshold);
        juce::String reference;
        ASSERT_EQ (processor.getPresetStore().saveUserPreset (name, reference).code, zolv::PresetError::ok) << name;
    }

    juce::String nameText() { return get<BarButton> ("presetDisplayButton").getButtonText(); }
};

TEST_F (EditorPresetsTest, StepsThroughTheListAndWraps)
{
    auto& editor = open();
    const auto factory = processor.getPresetStore().listPresets().size();
    // The wrap checks below count on this number: ten steps are one full round only while the list
    // has ten entries.
    ASSERT_EQ (factory, 10);

    editor.stepPreset (-1);
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Toms Super Tight");
    editor.stepPreset (1);
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Default");

    // Ten steps forward come back to the start; the name follows.
    for (int i = 0; i < 10; ++i)
        editor.stepPreset (1);
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Default");

    get<BarButton> ("nextPresetButton").triggerClick();
    runPendingMessages();
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Kick Natural Decay");
    EXPECT_EQ (nameText(), "Kick Natural Decay");
    EXPECT_EQ (processor.getSlots().getPresetRef (0), "Factory/Kick Natural Decay");
}

TEST_F (EditorPresetsTest, NamesEqualButForCaseAreTwoPresets)
{
    saveUser ("My Preset", -30.0f);
    saveUser ("my preset", -40.0f);
    auto& editor = open();

    ASSERT_TRUE (editor.loadPreset ("User/My Preset"));
    EXPECT_NEAR (valueOf (processor, ids::threshold), -30.0f, 1e-3f);

    // The names differ only in case, so the threshold tells which one was really loaded: -30 for
    // the first, -40 for the second.
    editor.stepPreset (1);
    EXPECT_EQ (editor.getActivePresetRef(), "User/my preset");
    EXPECT_NEAR (valueOf (processor, ids::threshold), -40.0f, 1e-3f);

    editor.stepPreset (1);
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Default") << "wraps instead of looping on one of the two";
}

TEST_F (EditorPresetsTest, LoadingKeepsBypassAndTakesAFreshBaseline)
{
    saveUser ("Tight", -33.0f);
    auto& editor = open();
    setParameter (processor, ids::bypass, 1.0f);
    clock.now += 1000;
    setParameter (processor, ids::threshold, -50.0f);
    update();

    // The spaces around the reference are deliberate; loading has to ignore them.
    ASSERT_TRUE (editor.loadPreset (" User/Tight "));
    update();
    EXPECT_GT (valueOf (processor, ids::bypass), 0.5f);
    EXPECT_NEAR (valueOf (processor, ids::threshold), -33.0f, 1e-3f);
    EXPECT_EQ (nameText(), "Tight");
    EXPECT_FALSE (processor.getSlots().isDirty (0));
    EXPECT_TRUE (get<zolv::EphemeralOverlay> ("presetFlashOverlay").isAnimating());
}

TEST_F (EditorPresetsTest, AMissingPresetFallsBackToTheDefault)
{
    auto& editor = open();
    setParameter (processor, ids::threshold, -50.0f);

    // A missing preset counts as a successful load of the default, unlike a damaged one, which
    // returns false. The threshold was moved to -50 first, so -24 can only come from that load.
    EXPECT_TRUE (editor.loadPreset ("User/Nowhere"));
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Default");
    EXPECT_NEAR (valueOf (processor, ids::threshold), -24.0f, 1e-3f);
}

TEST_F (EditorPresetsTest, ADamagedFileChangesNothing)
{
    auto& editor = open();
    // Starting from a preset other than the default makes a wrong fallback to the default visible.
    ASSERT_TRUE (editor.loadPreset ("Factory/Kick Super Tight"));
    const auto before = documentOf (processor);

    // The contents are an empty file, XML cut off in the middle, plain text, and well-formed XML
    // with a different root element.
    for (const auto* content : { "", "<ZOLVParams><PARAM id=", "not xml at all", "<Other/>" })
    {
        ASSERT_TRUE (userFolder().getChildFile ("Broken.vel").replaceWithText (content));
        editor.getPresetList().refresh (processor.getPresetStore());
        EXPECT_GE (editor.getPresetList().indexOf ("User/Broken"), 0) << "a damaged file is still listed";

        EXPECT_FALSE (editor.loadPreset ("User/Broken")) << content;
        EXPECT_EQ (editor.getActivePresetRef(), "Factory/Kick Super Tight");
        EXPECT_EQ (processor.getSlots().getPresetRef (0), "Factory/Kick Super Tight");
        EXPECT_EQ (documentOf (processor), before) << content;
    }
}
} // namespace
