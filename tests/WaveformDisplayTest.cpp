#include "GestureCounter.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "widgets/LevelScale.h"
#include "widgets/ThresholdThumbSlider.h"
#include "widgets/WaveformDisplay.h"

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own message-queue step (Linux); runs the asynchronous messages posted so far.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using zolv::DisplaySample;
using zolv::test::GestureCounter;
using zolv::WaveformDisplay;
using zolv::WaveformHistory;

// The editor's layout: the display is 304 x 224, the handle strip 32 x 240, same top.
constexpr int displayWidth = 304, displayHeight = 224;
constexpr int thumbWidth = 32, thumbHeight = 240;
constexpr float scaleTop = 15.5f, scaleBottom = 222.5f;

// 15.625 ms is exactly 750 samples at 48 kHz, so frames owe whole samples.
constexpr double frameMs = 15.625;
constexpr int samplesPerFrame = 750;
constexpr int cushion = 3600;      // 75 ms at 48 kHz
constexpr int repeatLimit = 1920;  // 40 ms at 48 kHz

void runPendingMessages()
{
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

juce::MouseEvent mouseAt (juce::Component& target, float y)
{
    const juce::Point<float> pos { 10.0f, y };
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, pos, now, 1, false };
}

float thresholdOf (ZOLVAPAudioProcessor& processor)
{
    return processor.getValueTreeState().getRawParameterValue ("Threshold")->load();
}

/** A display on a processor at 48 kHz whose ring the test fills by hand, driven
    frame by frame with a fake clock. */
struct DisplayRig
{
    explicit DisplayRig (double sampleRate = 48000.0)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, 512);
        processor.editorOpened();   // the display ring exists while a window is open
        display = std::make_unique<WaveformDisplay> (processor);
        display->setSize (displayWidth, displayHeight);
    }

    ~DisplayRig()
    {
        display.reset();
        if (processor.getOpenEditorCount() > 0)
            processor.editorClosed();
    }

    void push (int count, float input = 0.5f, float envelope = 0.25f,
               std::uint8_t flags = DisplaySample::hasInput | DisplaySample::hasEnvelope)
    {
        const std::vector<DisplaySample> records ((size_t) count, DisplaySample { input, envelope, flags });
        ASSERT_EQ (ring().push (records.data(), count), count);
    }

    void frame (double stepMs = frameMs, bool onScreen = true)
    {
        nowMs += stepMs;
        display->updateFrame (nowMs, onScreen);
    }

    void frames (int count, double stepMs = frameMs, bool onScreen = true)
    {
        for (int i = 0; i < count; ++i)
            frame (stepMs, onScreen);
    }

    /** Starts the feed: a first frame on an empty ring (it only starts the clock), then
        a full cushion of records. */
    void startFeed()
    {
        frame();
        push (cushion);
        frame();
        ASSERT_TRUE (display->isFeedStarted());
    }

    zolv::DisplayRing& ring() { return *processor.getDisplayRing(); }
    int inputCount() const { return display->getHistory().getInputCount(); }

    ZOLVAPAudioProcessor processor;
    std::unique_ptr<WaveformDisplay> display;
    double nowMs = 100000.0;
};


bool isNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** Mean row of the pixels in column x, rows first .. last - 1, that are close to
    colour; -1 if none. */
float centreRowOf (const juce::Image& image, int x, int first, int last, juce::Colour colour, int tolerance)
{
    float sum = 0.0f;
    int count = 0;

    for (int y = first; y < last; ++y)
        if (isNear (image.getPixelAt (x, y), colour, tolerance))
        {
            sum += (float) y;
            ++count;
        }

    return count == 0 ? -1.0f : sum / (float) count + 0.5f;
}
} // namespace

//==============================================================================
TEST (LevelScale, MapsDecibelsToHeightsAndBack)
{
    const auto span = scaleBottom - scaleTop;
    const auto knee = scaleTop + 0.7f * span;

    struct Case { float dB; float y; };
    const Case cases[] = {
        { 0.0f, scaleTop }, { -10.0f, scaleTop + 0.35f * span }, { -20.0f, knee },
        { -40.0f, knee + 0.5f * 0.3f * span }, { -60.0f, scaleBottom },
        { 6.0f, scaleTop }, { -90.0f, scaleBottom },   // pinned to the ends
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (zolv::dbToY (c.dB, scaleTop, scaleBottom), c.y, 1.0e-3f) << c.dB << " dB";

        if (c.dB <= 0.0f && c.dB >= -60.0f)
        {
            EXPECT_NEAR (zolv::yToDb (c.y, scaleTop, scaleBottom), c.dB, 1.0e-3f) << "y " << c.y;
        }
    }

    // Heights outside the span read as its ends; a span of zero does not divide by zero.
    EXPECT_FLOAT_EQ (zolv::yToDb (-50.0f, scaleTop, scaleBottom), 0.0f);
    EXPECT_FLOAT_EQ (zolv::yToDb (400.0f, scaleTop, scaleBottom), -60.0f);
    EXPECT_TRUE (std::isfinite (zolv::yToDb (20.0f, 20.0f, 20.0f)));
    EXPECT_NEAR (zolv::dbToY (-20.0f, 20.0f, 20.0f), 20.7f, 1.0e-4f);

    struct Peak { float peak; float dB; };
    const Peak peaks[] = { { 1.0f, 0.0f }, { 0.1f, -20.0f }, { 2.0f, 6.0206f }, { -0.5f, -60.0f },
                           { 1.0e-4f, -60.0f }, { 0.0f, -60.0f } };

    for (const auto& p : peaks)
        EXPECT_NEAR (zolv::peakToDb (p.peak), p.dB, 1.0e-3f) << "peak " << p.peak;
}

TEST (WaveformDisplay, ClickAndHandleSetTheThresholdOnTheSameScale)
{
    // Both widgets, in the editor's layout, share the span 15.5 .. 222.5.
    struct Case { float y; float dB; };
    const Case cases[] = {
        { -40.0f, 0.0f },            // a drag above the component
        { 0.0f, 0.0f }, { 7.4f, 0.0f },
        { 10.0f, 0.0f },             // between 7.5 and the top of the scale
        { scaleTop, 0.0f },
        { scaleTop + 0.35f * (scaleBottom - scaleTop), -10.0f },
        { scaleTop + 0.7f * (scaleBottom - scaleTop), -20.0f },
        { scaleBottom, -60.0f }, { 223.0f, -60.0f }, { 500.0f, -60.0f },
    };

    ZOLVAPAudioProcessor processor;
    WaveformDisplay display (processor);
    display.setSize (displayWidth, displayHeight);
    zolv::ThresholdThumbSlider thumb (processor);
    thumb.setSize (thumbWidth, thumbHeight);

    for (juce::Component* widget : { static_cast<juce::Component*> (&display), static_cast<juce::Component*> (&thumb) })
    {
        for (const auto& c : cases)
        {
            zolv::test::setParameter (processor, "Threshold", -33.0f);
            widget->mouseDown (mouseAt (*widget, c.y));
            widget->mouseUp (mouseAt (*widget, c.y));
            EXPECT_NEAR (thresholdOf (processor), c.dB, 0.01f) << widget->getWidth() << " wide, y " << c.y;
        }
    }
}

TEST (WaveformDisplay, ADragIsOneChangeGesture)
{
    ZOLVAPAudioProcessor processor;
    auto& threshold = *processor.getValueTreeState().getParameter ("Threshold");

    const auto drag = [&threshold] (juce::Component& widget, bool release)
    {
        GestureCounter counter (threshold);
        widget.mouseDown (mouseAt (widget, 40.0f));

        for (int y = 41; y < 120; ++y)
            widget.mouseDrag (mouseAt (widget, (float) y));

        if (release)
            widget.mouseUp (mouseAt (widget, 120.0f));

        return std::make_tuple (counter.begins, counter.ends, counter.changes);
    };

    WaveformDisplay display (processor);
    display.setSize (displayWidth, displayHeight);
    zolv::ThresholdThumbSlider thumb (processor);
    thumb.setSize (thumbWidth, thumbHeight);

    for (juce::Component* widget : { static_cast<juce::Component*> (&display), static_cast<juce::Component*> (&thumb) })
    {
        const auto [begins, ends, changes] = drag (*widget, true);
        EXPECT_EQ (begins, 1) << widget->getWidth() << " wide";
        EXPECT_EQ (ends, 1) << widget->getWidth() << " wide";
        EXPECT_GT (changes, 50) << widget->getWidth() << " wide";
    }

    // A widget destroyed in mid-drag closes its gesture, so the host is not left
    // waiting for an end.
    {
        GestureCounter counter (threshold);
        {
            WaveformDisplay doomedDisplay (processor);
            doomedDisplay.setSize (displayWidth, displayHeight);
            doomedDisplay.mouseDown (mouseAt (doomedDisplay, 50.0f));
            doomedDisplay.mouseDrag (mouseAt (doomedDisplay, 60.0f));

            zolv::ThresholdThumbSlider doomedThumb (processor);
            doomedThumb.setSize (thumbWidth, thumbHeight);
            doomedThumb.mouseDown (mouseAt (doomedThumb, 70.0f));
        }
        EXPECT_EQ (counter.begins, 2);
        EXPECT_EQ (counter.ends, 2);
    }
}

TEST (WaveformDisplay, HandleCentreMeetsTheThresholdLine)
{
    ZOLVAPAudioProcessor processor;
    WaveformDisplay display (processor);
    display.setSize (displayWidth, displayHeight);
    zolv::ThresholdThumbSlider thumb (processor);
    thumb.setSize (thumbWidth, thumbHeight);

    const juce::Colour mark { 0xFFD368ACu };   // the handle's pink bar and the threshold line

    for (const auto dB : { 0.0f, -6.0f, -24.0f, -37.3f, -50.0f, -60.0f })
    {
        zolv::test::setParameter (processor, "Threshold", dB);
        EXPECT_NEAR (thumb.getHandleCentreY(), zolv::dbToY (dB, scaleTop, scaleBottom), 1.0e-4f) << dB << " dB";

        if (dB <= -60.0f)
            continue;   // the line then merges with the frame's bottom edge

        // As drawn: the middle of the handle's bar and of the threshold line, in the
        // same editor rows. The display's line is sampled left of its label and clear
        // of the frame's top and bottom edges.
        const auto displayImage = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
        const auto thumbImage = thumb.createComponentSnapshot (thumb.getLocalBounds(), true, 1.0f);
        const auto lineRow = centreRowOf (displayImage, 60, 5, displayHeight - 5, mark, 40);
        const auto handleRow = centreRowOf (thumbImage, thumbWidth / 2, 0, thumbHeight, mark, 60);
        ASSERT_GE (lineRow, 0.0f) << dB << " dB";
        ASSERT_GE (handleRow, 0.0f) << dB << " dB";
        EXPECT_NEAR (lineRow, handleRow, 1.0f) << dB << " dB";
    }
}

//==============================================================================
TEST (WaveformDisplay, WindowSpansGraphSpeedWithinItsLimits)
{
    struct Case { float spanMs; double sampleRate; int samples; };
    const Case cases[] = {
        { 50.0f, 48000.0, 4800 }, { 100.0f, 48000.0, 4800 }, { 5000.0f, 44100.0, 220500 },
        { 30000.0f, 48000.0, 1440000 }, { 90000.0f, 48000.0, 1440000 },
        { 30000.0f, 96000.0, 1440000 },   // the history's capacity
        { 100.0f, 0.0, 1 },               // no sample rate yet: taken as 1 Hz
    };

    for (const auto& c : cases)
        EXPECT_EQ (WaveformDisplay::windowSamplesFor (c.spanMs, c.sampleRate), c.samples)
            << c.spanMs << " ms at " << c.sampleRate << " Hz";
}

TEST (WaveformDisplay, FeedWaitsFor75msThenKeepsPace)
{
    DisplayRig rig;
    rig.push (cushion - 1);
    rig.frames (10);
    EXPECT_FALSE (rig.display->isFeedStarted());
    EXPECT_EQ (rig.ring().getNumReady(), cushion - 1);
    EXPECT_EQ (rig.inputCount(), 0);

    rig.push (1);
    rig.frame();
    EXPECT_TRUE (rig.display->isFeedStarted());
    EXPECT_EQ (rig.inputCount(), samplesPerFrame);
    EXPECT_EQ (rig.ring().getNumReady(), cushion - samplesPerFrame);

    // Fed at the audio rate, the cushion stays where it is.
    for (int i = 0; i < 20; ++i)
    {
        rig.push (samplesPerFrame);
        rig.frame();
    }

    EXPECT_EQ (rig.ring().getNumReady(), cushion - samplesPerFrame);
    EXPECT_EQ (rig.inputCount(), 21 * samplesPerFrame);
}

TEST (WaveformDisplay, BacklogOfOneSecondIsCutTo75ms)
{
    DisplayRig rig;
    rig.startFeed();
    const auto before = rig.inputCount();

    rig.push (48000 - rig.ring().getNumReady());
    rig.frame();

    // The oldest records were skipped, 3600 kept, and one frame's worth of those read.
    EXPECT_EQ (rig.inputCount() - before, samplesPerFrame);
    EXPECT_EQ (rig.ring().getNumReady(), cushion - samplesPerFrame);

    // 200 ms and less is left alone.
    rig.push (9600 - rig.ring().getNumReady());
    rig.frame();
    EXPECT_EQ (rig.ring().getNumReady(), 9600 - samplesPerFrame);
}

TEST (WaveformDisplay, UnderrunRepeatsTheLastRecordFor40msThenFeedsEmptySamples)
{
    DisplayRig rig;
    rig.startFeed();
    rig.frames (20);   // the cushion runs out after 4.8 frames; then 40 ms of repeats

    EXPECT_EQ (rig.ring().getNumReady(), 0);
    EXPECT_EQ (rig.inputCount(), cushion + repeatLimit);
    EXPECT_EQ (rig.display->getHistory().getEnvelopeCount(), cushion + repeatLimit);

    // The empty samples after the repeats still move the plot on.
    EXPECT_EQ (rig.display->getHistory().getWritePosition(), 21 * samplesPerFrame);

    // New data allows another 40 ms of repeats once it runs out again.
    rig.push (100);
    rig.frames (10);
    EXPECT_EQ (rig.inputCount(), cushion + repeatLimit + 100 + repeatLimit);
}

TEST (WaveformDisplay, LayersFadeInAndOut)
{
    DisplayRig rig;
    zolv::test::setParameter (rig.processor, "Mode", 1.0f);   // "Kick": the envelope is shown
    rig.startFeed();

    // Rising with a time constant of 60 ms from the first frame with data.
    EXPECT_NEAR (rig.display->getInputVisibility(), 1.0f - std::exp (-(float) frameMs / 60.0f), 1.0e-4f);
    EXPECT_NEAR (rig.display->getEnvelopeVisibility(), 1.0f - std::exp (-(float) frameMs / 60.0f), 1.0e-4f);

    for (int i = 0; i < 40; ++i)
    {
        rig.push (samplesPerFrame);
        rig.frame();
    }

    EXPECT_GT (rig.display->getInputVisibility(), 0.999f);
    EXPECT_GT (rig.display->getEnvelopeVisibility(), 0.999f);

    // "Basic" or "Bypass" hides the envelope (falling with 84 ms); the input stays.
    struct Case { const char* name; float mode; float bypass; };
    const Case cases[] = { { "Basic", 0.0f, 0.0f }, { "Bypass", 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        zolv::test::setParameter (rig.processor, "Mode", c.mode);
        zolv::test::setParameter (rig.processor, "Bypass", c.bypass);
        const auto before = rig.display->getEnvelopeVisibility();
        rig.push (samplesPerFrame);
        rig.frame();
        EXPECT_NEAR (rig.display->getEnvelopeVisibility(), before * std::exp (-(float) frameMs / 84.0f), 1.0e-3f) << c.name;

        for (int i = 0; i < 40; ++i)
        {
            rig.push (samplesPerFrame);
            rig.frame();
        }

        EXPECT_LT (rig.display->getEnvelopeVisibility(), 0.001f) << c.name;
        EXPECT_GT (rig.display->getInputVisibility(), 0.999f) << c.name;

        // Back to "Kick": the envelope still in the history fades in again.
        zolv::test::setParameter (rig.processor, "Mode", 1.0f);
        zolv::test::setParameter (rig.processor, "Bypass", 0.0f);
        rig.frames (40);
        EXPECT_GT (rig.display->getEnvelopeVisibility(), 0.999f) << c.name;
    }
}

TEST (WaveformDisplay, LevelAreaFadesOnlyOnceTheWholeHistoryIsSilent)
{
    DisplayRig rig;
    rig.startFeed();

    // Frames of 50 ms and more feed 2400 empty samples each: 600 such frames push
    // the last present value out of the 1,440,000-sample history.
    rig.frames (20, 50.0);
    ASSERT_GT (rig.display->getInputVisibility(), 0.999f);

    for (int frame = 0; frame < 700; ++frame)
    {
        const auto before = rig.display->getInputVisibility();
        rig.frame (50.0);

        if (rig.inputCount() > 0)
        {
            ASSERT_GT (rig.display->getInputVisibility(), 0.999f) << "frame " << frame;
            continue;
        }

        // The last slot with data (5519) has just been overwritten on the second lap.
        EXPECT_GE (rig.display->getHistory().getWritePosition(), cushion + repeatLimit);
        EXPECT_NEAR (rig.display->getInputVisibility(), before * std::exp (-50.0f / 84.0f), 1.0e-3f);
        return;
    }

    FAIL() << "the history never emptied";
}

TEST (WaveformDisplay, FrameRateIsSixtyWhileMovingAndTwentyWhenIdle)
{
    DisplayRig rig;
    rig.frame();
    EXPECT_EQ (rig.display->getFramesPerSecond(), 60);   // the first frame redraws everything

    rig.frame();
    EXPECT_EQ (rig.display->getFramesPerSecond(), 20);   // waiting on an empty ring

    rig.push (cushion);
    rig.frame();
    EXPECT_EQ (rig.display->getFramesPerSecond(), 60);

    // Once started, empty samples keep the plot scrolling: it stays at 60.
    rig.frames (100);
    EXPECT_EQ (rig.display->getFramesPerSecond(), 60);
}

TEST (WaveformDisplay, RefreshSourceFollowsGraphToggleAndActivity)
{
    DisplayRig rig;
    EXPECT_EQ (rig.display->getRefreshKind(), WaveformDisplay::RefreshKind::verticalBlank);

    rig.frames (2);   // idle: the timer takes over at 20 frames per second
    runPendingMessages();
    EXPECT_EQ (rig.display->getRefreshKind(), WaveformDisplay::RefreshKind::timer);

    rig.push (cushion);
    rig.frame();
    runPendingMessages();
    EXPECT_EQ (rig.display->getRefreshKind(), WaveformDisplay::RefreshKind::verticalBlank);

    // Graph toggle 1 always uses the timer, and a switch restarts the feed.
    rig.processor.getTuningValues().setGraphToggle (1);
    rig.frame();
    EXPECT_FALSE (rig.display->isFeedStarted());
    runPendingMessages();
    EXPECT_EQ (rig.display->getRefreshKind(), WaveformDisplay::RefreshKind::timer);
}

TEST (WaveformDisplay, RepaintsKeepToTheFramePeriod)
{
    // A 144 Hz vertical blank while the plot moves: about 60 repaints a second.
    DisplayRig rig;
    rig.startFeed();
    const auto before = rig.display->getRepaintCount();

    for (int i = 0; i < 144; ++i)
    {
        rig.push (333);
        rig.frame (1000.0 / 144.0);
    }

    EXPECT_NEAR (rig.display->getRepaintCount() - before, 60, 1);

    // Idle at 20 frames per second with nothing changing: a repaint every 4th frame.
    DisplayRig idle;
    idle.frames (4, 50.0);
    const auto idleBefore = idle.display->getRepaintCount();
    idle.frames (40, 50.0);
    EXPECT_EQ (idle.display->getRepaintCount() - idleBefore, 10);

    // Waiting for a cushion with records in the ring counts as active: every 8th frame.
    DisplayRig waiting;
    waiting.push (100);
    waiting.frames (8, 1000.0 / 60.0);
    const auto waitingBefore = waiting.display->getRepaintCount();
    waiting.frames (80, 1000.0 / 60.0);
    EXPECT_EQ (waiting.display->getFramesPerSecond(), 60);
    EXPECT_EQ (waiting.display->getRepaintCount() - waitingBefore, 10);
}

TEST (WaveformDisplay, IdleDisplayRearmsTheFeedEvery15Frames)
{
    DisplayRig rig;   // its editor is open

    rig.frames (14);
    EXPECT_EQ (rig.display->getFeedRearmCount(), 0);
    rig.frame();
    EXPECT_EQ (rig.display->getFeedRearmCount(), 1);
    rig.frames (15);
    EXPECT_EQ (rig.display->getFeedRearmCount(), 2);
    EXPECT_TRUE (rig.processor.isDisplayActive());

    // Data restarts the count.
    rig.frames (10);
    rig.push (cushion);
    rig.frame();
    rig.frames (4);   // the cushion lasts 4.8 frames
    rig.frames (14);
    EXPECT_EQ (rig.display->getFeedRearmCount(), 2);
    rig.frame();
    EXPECT_EQ (rig.display->getFeedRearmCount(), 3);

    // Not while hidden, and not without an open editor.
    rig.frames (45, frameMs, false);
    EXPECT_EQ (rig.display->getFeedRearmCount(), 3);

    rig.processor.editorClosed();
    rig.frames (45);
    EXPECT_EQ (rig.display->getFeedRearmCount(), 3);
    EXPECT_FALSE (rig.processor.isDisplayActive());
}

//==============================================================================
TEST (WaveformHistory, ColumnsHoldEachSpansPeakWhetherStreamedOrRebuilt)
{
    WaveformHistory history;
    constexpr int window = 1000, columns = 10;
    history.rebuildColumns (window, columns, 0);

    // 2.5 windows: a quiet input with one loud sample per window, and an envelope
    // that is absent for two columns' worth of samples.
    for (int i = 0; i < 2500; ++i)
    {
        const auto loud = i % 1000 == 250;
        history.push (loud ? -1.0f : 0.01f, true, 0.1f, i < 2000 || i >= 2200);
    }

    ASSERT_TRUE (history.updateOrdered (window, columns));
    const auto streamedInput = history.getOrderedInput();
    const auto streamedEnvelope = history.getOrderedEnvelope();

    // Newest complete column last; 2500 samples make 25 columns, the last ten shown:
    // samples 1500 .. 2499, loud at 2250 (column 7), no envelope in 2000 .. 2199.
    for (int k = 0; k < columns; ++k)
    {
        EXPECT_NEAR (streamedInput[(size_t) k], k == 7 ? 0.0f : -40.0f, 1.0e-3f) << "column " << k;

        if (k == 5 || k == 6)
        {
            EXPECT_TRUE (std::isnan (streamedEnvelope[(size_t) k])) << "column " << k;
        }
        else
        {
            EXPECT_NEAR (streamedEnvelope[(size_t) k], -20.0f, 1.0e-3f) << "column " << k;
        }
    }

    // A rebuild from the history (say after a resize and back) draws the same.
    history.rebuildColumns (window, 7, history.getWritePosition());
    history.rebuildColumns (window, columns, history.getWritePosition());
    ASSERT_TRUE (history.updateOrdered (window, columns));

    for (int k = 0; k < columns; ++k)
    {
        EXPECT_EQ (history.getOrderedInput()[(size_t) k], streamedInput[(size_t) k]) << "column " << k;
        EXPECT_EQ (std::isnan (history.getOrderedEnvelope()[(size_t) k]), std::isnan (streamedEnvelope[(size_t) k]));
    }
}

TEST (WaveformDisplay, DrawsTheLayersWhereTheScaleSays)
{
    DisplayRig rig;
    rig.processor.getTuningValues().set (zolv::graphSpd, 100.0f);   // the window fills in 100 ms
    zolv::test::setParameter (rig.processor, "Mode", 1.0f);
    zolv::test::setParameter (rig.processor, "Threshold", -24.0f);
    rig.startFeed();

    // Input peaks at -6 dB, the envelope steady at -30 dB.
    for (int i = 0; i < 60; ++i)
    {
        rig.push (samplesPerFrame, 0.5f, 0.0316228f);
        rig.frame();
    }

    const auto image = rig.display->createComponentSnapshot (rig.display->getLocalBounds(), true, 1.0f);
    const auto row = [] (float dB) { return (int) zolv::dbToY (dB, scaleTop, scaleBottom); };
    const auto x = displayWidth / 2;

    const juce::Colour background { 0xFF231F1Fu };
    const juce::Colour envelope { 0xFFCECDC9u };
    const auto bright = juce::Colour (0xFF4F6B74u).withAlpha (0.92f);
    const auto fillAbove = background.overlaidWith (bright).overlaidWith (juce::Colour (0xFF4F6B74u).withAlpha (0.5f));
    const auto fillBelow = background.overlaidWith (juce::Colour (0xFF4F6B74u).withAlpha (0.5f));

    EXPECT_TRUE (isNear (image.getPixelAt (x, row (-3.0f)), background, 3));   // above the input's peak
    EXPECT_TRUE (isNear (image.getPixelAt (x, row (-12.0f)), fillAbove, 4));   // input above the threshold
    EXPECT_TRUE (isNear (image.getPixelAt (x, row (-45.0f)), fillBelow, 4));   // input below it
    EXPECT_TRUE (isNear (image.getPixelAt (x, row (-30.0f)), envelope, 8));    // the envelope line
}

TEST (WaveformDisplay, PaintFollowsNewLevelsAndLineSettings)
{
    DisplayRig rig;
    rig.processor.getTuningValues().set (zolv::graphSpd, 100.0f);
    zolv::test::setParameter (rig.processor, "Mode", 1.0f);
    rig.startFeed();

    const auto feed = [&rig] (int frames, float input, float envelope)
    {
        for (int i = 0; i < frames; ++i)
        {
            rig.push (samplesPerFrame, input, envelope);
            rig.frame();
        }
    };

    const auto snapshot = [&rig] { return rig.display->createComponentSnapshot (rig.display->getLocalBounds(), true, 1.0f); };
    const auto row = [] (float dB) { return (int) zolv::dbToY (dB, scaleTop, scaleBottom); };
    const juce::Colour background { 0xFF231F1Fu };
    const juce::Colour envelope { 0xFFCECDC9u };
    const int x = 270;   // near the newest columns, clear of the right edge's fade

    // Quiet input (-40 dB), envelope at -50 dB: nothing reaches -10 dB.
    feed (30, 0.01f, 0.00316f);
    EXPECT_TRUE (isNear (snapshot().getPixelAt (x, row (-10.0f)), background, 3));

    // Loud input arrives: the newest columns rise to -6 dB.
    feed (10, 0.5f, 0.00316f);
    EXPECT_FALSE (isNear (snapshot().getPixelAt (x, row (-10.0f)), background, 3));

    // The envelope line is 3 px thick by default; at "W THICK" 10 it covers 4 px
    // above its level as well.
    EXPECT_FALSE (isNear (snapshot().getPixelAt (x, row (-50.0f) - 4), envelope, 8));
    rig.processor.getTuningValues().set (zolv::wThick, 10.0f);
    rig.frame();
    EXPECT_TRUE (isNear (snapshot().getPixelAt (x, row (-50.0f) - 4), envelope, 8));
}

TEST (WaveformDisplay, FramesPaintedFromKeptShapesMatchAFreshPaint)
{
    // Paints reuse the shapes of earlier frames while the plot only scrolls or moves on
    // by whole columns; now and then a paint from scratch must give the same pixels.
    const auto paint = [] (WaveformDisplay& display)
    {
        juce::Image image (juce::Image::ARGB, displayWidth, displayHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
        return image;
    };

    const auto largestDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            }
        return largest;
    };

    for (const float spanMs : { 300.0f, 5000.0f, 12000.0f })
    {
        DisplayRig rig;
        rig.processor.getTuningValues().set (zolv::graphSpd, spanMs);
        zolv::test::setParameter (rig.processor, "Mode", 1.0f);
        zolv::test::setParameter (rig.processor, "Threshold", -24.0f);
        rig.startFeed();

        // Jagged hits of changing strength, and every 40 frames a gap (the host stalls)
        // that breaks the curves into pieces.
        juce::Random random (5);
        int largest = 0, compared = 0;

        for (int frame = 0; frame < 240; ++frame)
        {
            if (frame % 40 < 34)
            {
                std::vector<DisplaySample> records ((size_t) samplesPerFrame);
                const auto strength = 0.05f + 0.9f * random.nextFloat();
                for (auto& r : records)
                    r = { strength * (random.nextFloat() * 2.0f - 1.0f), 0.6f * strength,
                          DisplaySample::hasInput | DisplaySample::hasEnvelope };
                ASSERT_EQ (rig.ring().push (records.data(), samplesPerFrame), samplesPerFrame);
            }

            rig.frame();
            const auto kept = paint (*rig.display);

            if (frame % 11 == 10)
            {
                rig.display->dropPaintCaches();
                largest = std::max (largest, largestDifference (kept, paint (*rig.display)));
                ++compared;
            }
        }

        // Kept shapes are moved in steps of 1/256 pixel, which may shift an edge's
        // shade by a level or two.
        EXPECT_LE (largest, 3) << spanMs << " ms";
        EXPECT_GT (compared, 20);
    }
}

TEST (WaveformDisplay, WithABackdropPaintsEveryPixelItselfAsIfLaidOverIt)
{
    // An opaque display keeps the window beneath it from repainting, so it must cover
    // its whole area, and look as the transparent display laid over that window does.
    DisplayRig rig;
    rig.processor.getTuningValues().set (zolv::graphSpd, 100.0f);
    zolv::test::setParameter (rig.processor, "Mode", 1.0f);
    rig.startFeed();

    for (int i = 0; i < 20; ++i)   // loud hits: the level area reaches every edge
    {
        rig.push (samplesPerFrame, 0.9f, 0.5f);
        rig.frame();
    }

    juce::Component parent;
    parent.setSize (500, 400);
    parent.addAndMakeVisible (*rig.display);
    rig.display->setTopLeftPosition (40, 30);

    // The parent's background: red left of x 200, blue elsewhere.
    const auto paintParent = [] (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::blue);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 200, 400);
    };

    const auto paintDisplay = [&rig] (juce::Image& image)
    {
        juce::Graphics g (image);
        rig.display->paintEntireComponent (g, false);
    };

    juce::Image alone (juce::Image::ARGB, displayWidth, displayHeight, true, juce::SoftwareImageType());
    rig.display->setBackdrop (paintParent);
    EXPECT_TRUE (rig.display->isOpaque());
    paintDisplay (alone);

    juce::Image layered (juce::Image::ARGB, displayWidth, displayHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics g (layered);
        g.setOrigin (-rig.display->getPosition());
        paintParent (g);
    }
    rig.display->setBackdrop ({});
    EXPECT_FALSE (rig.display->isOpaque());
    paintDisplay (layered);

    int largest = 0;
    for (int y = 0; y < displayHeight; ++y)
        for (int x = 0; x < displayWidth; ++x)
        {
            const auto p = alone.getPixelAt (x, y), q = layered.getPixelAt (x, y);
            ASSERT_EQ (p.getAlpha(), 255) << x << ", " << y;
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }

    EXPECT_LE (largest, 3);
    EXPECT_TRUE (isNear (alone.getPixelAt (0, 0), juce::Colours::red, 3));
    EXPECT_TRUE (isNear (alone.getPixelAt (0, displayHeight - 1), juce::Colours::red, 3));
    EXPECT_TRUE (isNear (alone.getPixelAt (displayWidth - 1, 0), juce::Colours::blue, 3));
    EXPECT_TRUE (isNear (alone.getPixelAt (displayWidth - 1, displayHeight - 1), juce::Colours::blue, 3));

    parent.removeChildComponent (rig.display.get());
}
