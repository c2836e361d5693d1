#pragma once

#include "widgets/ScrollingCurve.h"
#include "widgets/ThresholdGesture.h"
#include "widgets/WaveformFeed.h"
#include "widgets/WaveformHistory.h"
#include "widgets/WaveformPlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class ZOLVAPAudioProcessor;

namespace zolv
{
/** The scrolling level display: the input as a filled area, in the drum modes the
    detector envelope as a light line, the threshold line with its label. It drains
    the processor's display ring into its own history (see WaveformFeed), reduces
    the visible span ("GRAPH SPD", 100 ms to 30 s) to one peak per pixel column and
    repaints at up to 60 frames per second. Clicking or dragging sets "Threshold".

    Frames come from the window's vertical blank (graph toggle 2) or from a timer
    (graph toggle 1). While nothing moves the display drops to 20 frames per second
    on the timer. Everything runs on the message thread. */
class WaveformDisplay : public juce::Component,
                        private juce::Timer,
                        private juce::AsyncUpdater
{
public:
    enum class RefreshKind { timer, verticalBlank };

    explicit WaveformDisplay (ZOLVAPAudioProcessor&);
    ~WaveformDisplay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** One frame: reads the parameters and tuning values, moves this frame's records
        into the history, fades the layers in or out, picks the frame rate and repaints
        when something moved. nowMs is a high-resolution millisecond clock; onScreen
        says whether the display is showing, which the re-arming of an idle feed
        needs. The timer and the vertical blank call it with the real clock and ask
        isShowing() only when that is needed. */
    void updateFrame (double nowMs, bool onScreen);

    /** Samples the plot spans: "GRAPH SPD" milliseconds (100 to 30000) at the sample
        rate, within 1 .. the history's capacity. */
    static int windowSamplesFor (float graphSpanMs, double sampleRate) noexcept;

    //==============================================================================
    // Read-outs of the frame state.
    int getFramesPerSecond() const noexcept                 { return framesPerSecond; }
    float getInputVisibility() const noexcept               { return inputVisibility; }
    float getEnvelopeVisibility() const noexcept            { return envelopeVisibility; }
    RefreshKind getRefreshKind() const noexcept             { return refreshKind; }
    bool isFeedStarted() const noexcept                     { return feed.isStarted(); }
    const WaveformHistory& getHistory() const noexcept      { return history; }
    /** Repaints the frame update has issued so far. */
    int getRepaintCount() const noexcept                    { return repaintCount; }
    /** How often an idle display has asked the processor to switch its feed back on. */
    int getFeedRearmCount() const noexcept                  { return feedRearmCount; }

    /** Forgets the shapes kept from earlier paints; the next paint builds them afresh. */
    void dropPaintCaches() noexcept;

    /** Gives the display what lies beneath it: paintBeneath paints the parent's own
        background (no children) in the parent's coordinates. With it the display is
        opaque and paints that background into its rounded corners itself, so a frame
        repaints the display alone instead of every component under it. Without it
        (an empty function) the corners stay transparent. */
    void setBackdrop (std::function<void (juce::Graphics&)> paintBeneath);

    static constexpr int activeFramesPerSecond = 60;
    static constexpr int idleFramesPerSecond = 20;
    static constexpr int rearmIntervalFrames = 15;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void runFrame();
    void updateFrame (double nowMs, const std::function<bool()>& isOnScreen);

    void requestRefreshKind (RefreshKind kind);
    void applyRefreshKind (RefreshKind kind);
    void resetFrameClock() noexcept;

    void restartForGraphToggle (int toggle, int windowSamples, int numColumns);
    bool updateActivity (bool consumed, bool changed, const std::function<bool()>& isOnScreen);
    void anchorAtNewest() noexcept;
    void advanceScroll (int windowSamples, int numColumns) noexcept;
    bool fadeVisibility (bool inputTarget, bool envelopeTarget, double dtSeconds) noexcept;
    void paceRepaint (bool changed, double nowMs);

    int currentWindowSamples() const noexcept;
    int currentMode() const noexcept;
    bool isBypassed() const noexcept;
    float currentThreshold() const noexcept;

    void buildFramePath();
    void paintBackdrop (juce::Graphics&);
    void paintLevels (juce::Graphics&, const PlotGeometry&, float thresholdY);
    void paintEdgeFades (juce::Graphics&) const;

    ZOLVAPAudioProcessor& processor;
    const std::atomic<float>& thresholdValue;
    const std::atomic<float>& modeValue;
    const std::atomic<float>& bypassValue;
    ThresholdGesture gesture;

    WaveformHistory history;
    WaveformFeed feed;

    // Right edge of the plot in history positions, moved on in whole columns.
    int scrollAnchor = 0;
    double scrollFraction = 0.0;
    bool anchorSet = false;
    bool resetRequested = true;

    RefreshKind refreshKind = RefreshKind::timer;
    RefreshKind pendingRefreshKind = RefreshKind::timer;
    bool switchPosted = false;
    std::optional<juce::VBlankAttachment> verticalBlank;

    int framesPerSecond = activeFramesPerSecond;
    double lastFrameMs;
    double nextRepaintMs;
    bool repaintPending = false;
    int framesWithoutRepaint = 0;
    int idleFrames = 0;
    int repaintCount = 0;
    int feedRearmCount = 0;

    int lastGraphToggle = -1;
    int lastMode = -1;
    bool lastBypass = false;
    float lastThreshold;

    float inputVisibility = 0.0f;
    float envelopeVisibility = 0.0f;

    std::function<void (juce::Graphics&)> backdrop;
    std::vector<juce::Image> backdropPieces;   // kept at one device pixel per pixel
    juce::Rectangle<int> backdropBounds;       // the bounds they were made for

    // Reused by every paint.
    juce::Path framePath, outsideFrame, frameStroke;
    float frameStrokeScale = 0.0f;
    std::uint64_t frameStrokeVersion = 0;
    SlidingFill frameFill;
    ScrollingCurve inputCurve, envelopeCurve;
    juce::ColourGradient leftFade, rightFade;
    std::vector<float> envelopeLevels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplay)
};
} // namespace zolv
