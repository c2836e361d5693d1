// The factory presets are the plug-in's programs, for hosts' preset menus: a program loads its
// preset exactly as the window's preset list does, and the current program follows the active
// slot whichever way its preset was loaded.

#include "EditorTestSupport.h"

#include "presets/PresetStore.h"
#include "engine/ParameterIds.h"

#include <functional>
#include <map>
#include <thread>

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;

const juce::StringArray factoryNames { "Default", "Kick Natural Decay", "Kick Starting Point", "Kick Super Tight",
                                       "Snare Natural Decay", "Snare Starting Point", "Snare Super Tight",
                                       "Toms Natural Decay", "Toms Starting Point", "Toms Super Tight" };

/** How an instance stands before a preset is loaded into it. */
struct Start
{
    const char* label;
    bool bypassed;
    bool slotB;
};

void prepareLikeThis (ZOLVAPAudioProcessor& processor, ManualClock& clock, const Start& start)
{
    clock.install (processor);
    processor.prepareToPlay (48000.0, 512);
    if (start.slotB)
        processor.getSlots().switchToB();
    setParameter (processor, ids::threshold, -41.0f);
    setParameter (processor, ids::scHpfFreq, 300.0f);
    setParameter (processor, ids::advancedPanelVisible, 1.0f);
    processor.loadLearnProfile (sampleProfile (2, 7));
    setParameter (processor, ids::bypass, start.bypassed ? 1.0f : 0.0f);
    clock.now += 1000;
}
} // namespace

TEST (FactoryPrograms, TheTenFactoryPresetsAreThePrograms)
{
    ZOLVAPAudioProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), factoryNames.size());
    for (int i = 0; i < factoryNames.size(); ++i)
        EXPECT_EQ (processor.getProgramName (i), factoryNames[i]) << i;
    EXPECT_EQ (processor.getProgramName (-1), juce::String());
    EXPECT_EQ (processor.getProgramName (10), juce::String());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

struct FactoryProgramsFromTheWindow : EditorFixture
{
};

// The same starting state, one instance loading through the window, the other through the host's
// program: the whole session documents must come out the same (values, the kept bypass, the learn
// profile, preset references, baselines and dirty flags).
TEST_F (FactoryProgramsFromTheWindow, AProgramLoadsAsTheWindowLoadsThePreset)
{
    const Start starts[] {
        { "processing, slot A", false, false },
        { "bypassed, slot B", true, true },
    };

    for (const auto& start : starts)
        for (int program = 0; program < factoryNames.size(); ++program)
        {
            SCOPED_TRACE (juce::String (start.label) + ", " + factoryNames[program]);

            ZOLVAPAudioProcessor viaWindow, viaHost;
            ManualClock windowClock, hostClock;
            prepareLikeThis (viaWindow, windowClock, start);
            prepareLikeThis (viaHost, hostClock, start);

            {
                ZOLVAPAudioProcessorEditor editor (viaWindow);
                editor.setClock ([&] { return windowClock.now; });
                ASSERT_TRUE (editor.loadPreset ("Factory/" + factoryNames[program]));
                runPendingMessages();
            }
            viaHost.setCurrentProgram (program);

            EXPECT_EQ (documentOf (viaHost), documentOf (viaWindow));
            EXPECT_EQ (valueOf (viaHost, ids::bypass), start.bypassed ? 1.0f : 0.0f);
            EXPECT_EQ (viaHost.getSlots().getPresetRef (start.slotB ? 1 : 0), "Factory/" + factoryNames[program]);
            EXPECT_TRUE (viaHost.getSlots().hasBaseline (start.slotB ? 1 : 0));
            EXPECT_FALSE (viaHost.getSlots().isDirty (start.slotB ? 1 : 0));
            EXPECT_EQ (viaHost.getCurrentProgram(), program);
            EXPECT_EQ (viaWindow.getCurrentProgram(), program);
        }
}

// What a host is told: the program of the active slot, also when the window or an A/B switch
// changed it, and nothing for an index it does not have.
TEST_F (FactoryProgramsFromTheWindow, TheCurrentProgramFollowsTheActiveSlot)
{
    struct ProgramChanges : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { changes += details.programChanged ? 1 : 0; }
        int changes = 0;
    } told;
    processor.addListener (&told);

    auto& editor = open();
    const auto settle = [&] { processor.handleUpdateNowIfNeeded(); runPendingMessages(); };

    ASSERT_TRUE (editor.loadPreset ("Factory/Snare Super Tight"));
    settle();
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_EQ (told.changes, 1);

    // Edits keep the program (the slot's reference stays, dirty).
    clock.now += 1000;
    setParameter (processor, ids::threshold, -12.0f);
    settle();
    EXPECT_EQ (processor.getCurrentProgram(), 6);

    processor.getSlots().switchToB(); // slot B still names Factory/Default
    settle();
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (told.changes, 2);

    processor.setCurrentProgram (9);
    settle();
    EXPECT_EQ (processor.getCurrentProgram(), 9);
    EXPECT_EQ (editor.getActivePresetRef(), "Factory/Toms Super Tight") << "the window shows the program";
    processor.getSlots().switchToA();
    settle();
    EXPECT_EQ (processor.getCurrentProgram(), 6);

    const auto before = documentOf (processor);
    for (const auto outOfRange : { -1, 10, 1000 })
        processor.setCurrentProgram (outOfRange);
    EXPECT_EQ (documentOf (processor), before);

    // A session brings its slots' programs back.
    ZOLVAPAudioProcessor reopened;
    restore (reopened, before);
    EXPECT_EQ (reopened.getCurrentProgram(), 6);
    reopened.getSlots().switchToB();
    EXPECT_EQ (reopened.getCurrentProgram(), 9);

    // A preset of the user's is no program: hosts see the first.
    ASSERT_TRUE (editor.loadPreset ("User/Does Not Exist")) << "falls back to Factory/Default";
    processor.getSlots().setPresetRef (0, "User/Mine");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.removeListener (&told);
}

// Without a readable preset folder the program comes from the copy built into the plug-in.
TEST (FactoryPrograms, AProgramLoadsWithoutThePresetFolder)
{
    ZOLVAPAudioProcessor processor;
    const auto factory = processor.getPresetStore().getFactoryFolder().getChildFile ("Kick Super Tight.vel");
    const auto moved = factory.getSiblingFile ("Kick Super Tight.moved-away");
    ASSERT_TRUE (factory.moveFileTo (moved));

    processor.setCurrentProgram (3);
    ASSERT_TRUE (moved.moveFileTo (factory));

    EXPECT_EQ (processor.getSlots().getPresetRef (0), "Factory/Kick Super Tight");
    EXPECT_NEAR (valueOf (processor, ids::tail), 75.29109191894531f, 1.0e-4f);
    EXPECT_NEAR (valueOf (processor, ids::debleed), 79.87655639648438f, 1.0e-4f);
    EXPECT_EQ (valueOf (processor, ids::mode), 1.0f);
}

// A host that gathers the changes made off its message thread (JUCE's own) hands them over
// in parameter order with the program last, off the plug-in's message thread: a program
// chosen before values arrives after them, and the host never hears what it changed there.
// Values the host set off the message thread stay through such a program (and are in the
// state taken after it); values set on the message thread, or restored with a session, are
// the program's to replace, and so is everything when the program comes on the message
// thread, where the host hears each change.
TEST (FactoryPrograms, AProgramKeepsTheValuesTheHostSetOffTheMessageThread)
{
    enum class SetOn { messageThread, hostThread, audioThread };
    struct Case
    {
        const char* label;
        SetOn setOn;
        bool sessionRestoredBetween;
        bool programOnMessageThread;
        bool valuesKept;
    };
    const Case cases[] {
        { "handed over off the message thread", SetOn::hostThread, false, false, true },
        { "automation on the audio thread", SetOn::audioThread, false, false, true },
        { "set on the message thread", SetOn::messageThread, false, false, false },
        { "off the message thread, then a session restored", SetOn::hostThread, true, false, false },
        { "off the message thread, the program on it", SetOn::hostThread, false, true, false },
    };
    constexpr int program = 7;

    const auto offTheMessageThread = [] (const std::function<void()>& fn)
    {
        std::thread thread (fn);
        thread.join();
    };

    std::map<juce::String, float> presetValues;
    {
        ZOLVAPAudioProcessor reference;
        reference.setCurrentProgram (program);
        for (auto* id : ids::all)
            presetValues[id] = reference.getValueTreeState().getParameter (id)->getValue();
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ZOLVAPAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        auto& state = processor.getValueTreeState();
        const auto session = documentOf (processor);

        // Every value but the bypass away from the program's, in the host's parameter order.
        std::map<juce::String, float> set;
        juce::Random random (17);
        for (auto* id : ids::all)
            if (juce::String (id) != ids::bypass)
            {
                auto* parameter = state.getParameter (id);
                auto value = random.nextFloat();
                while (parameter->convertFrom0to1 (value) == parameter->convertFrom0to1 (presetValues[id]))
                    value = random.nextFloat();
                set[id] = parameter->convertTo0to1 (parameter->convertFrom0to1 (value));
            }

        const auto setValues = [&]
        {
            for (auto* id : ids::all)
                if (set.count (id) != 0)
                    state.getParameter (id)->setValueNotifyingHost (set[id]);
        };
        if (c.setOn == SetOn::messageThread)
            setValues();
        else if (c.setOn == SetOn::hostThread)
            offTheMessageThread (setValues);
        else
            offTheMessageThread ([&]
            {
                // The wrapper applies the block's automation, then processes it.
                juce::AudioBuffer<float> block (2, 512);
                juce::MidiBuffer midi;
                block.clear();
                setValues();
                processor.processBlock (block, midi);
            });

        if (c.sessionRestoredBetween)
            restore (processor, session);

        if (c.programOnMessageThread)
            processor.setCurrentProgram (program);
        else
            offTheMessageThread ([&] { processor.setCurrentProgram (program); });

        ZOLVAPAudioProcessor reopened;
        restore (reopened, documentOf (processor));
        for (auto* id : ids::all)
        {
            if (juce::String (id) == ids::bypass)
                continue;
            const auto expected = c.valuesKept ? set[id] : presetValues[id];
            EXPECT_NEAR (reopened.getValueTreeState().getParameter (id)->getValue(), expected, 1.0e-5f) << id;
        }
        EXPECT_EQ (reopened.getCurrentProgram(), program);
        EXPECT_EQ (reopened.getSlots().isDirty (0), c.valuesKept);
    }
}
