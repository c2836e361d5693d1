#pragma once

#include "GestureCounter.h"
#include "StateTestSupport.h"
#include "editor/ZOLVAPAudioProcessorEditor.h"
#include "widgets/BarButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
// JUCE's own message-queue step (Linux); runs the asynchronous messages posted so far.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zolv::test
{
inline void runPendingMessages()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

/** A control anywhere below root, by component ID; fails the test when missing. */
inline juce::Component* findControl (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findControl (*child, id))
            return found;

    return nullptr;
}

template <typename ComponentType>
ComponentType& control (juce::Component& root, const juce::String& id)
{
    auto* found = dynamic_cast<ComponentType*> (findControl (root, id));
    if (found == nullptr)
        throw std::runtime_error (("no control " + id).toStdString());
    return *found;
}


/** A prepared processor with a manual clock for its slot tracking, and an editor on it. */
struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        clock.install (processor);
    }

    ~EditorFixture() override
    {
        window.reset();
        runPendingMessages();
    }

    ZOLVAPAudioProcessorEditor& open()
    {
        window = std::make_unique<ZOLVAPAudioProcessorEditor> (processor);
        window->setClock ([this] { return clock.now; });
        return *window;
    }

    /** Runs the editor's asynchronous update now, as the message loop would. */
    void update() { window->handleUpdateNowIfNeeded(); }

    juce::RangedAudioParameter& param (const char* id) { return *processor.getValueTreeState().getParameter (id); }

    template <typename ComponentType = juce::Component>
    ComponentType& get (const juce::String& id) { return control<ComponentType> (*window, id); }

    ZOLVAPAudioProcessor processor;
    ManualClock clock;
    std::unique_ptr<ZOLVAPAudioProcessorEditor> window;
};

/** Runs an overlay's 16 ms ticks for the given time. */
inline void tick (EphemeralOverlay& overlay, int milliseconds)
{
    for (int elapsed = 0; elapsed < milliseconds && overlay.isAnimating(); elapsed += EphemeralOverlay::timerIntervalMs)
        overlay.timerCallback();
}
} // namespace zolv::test
