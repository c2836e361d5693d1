#include "WaveformDisplay.h"

#include "look/Colours.h"
#include "look/Fonts.h"
#include "engine/ParameterIds.h"
#include "processor/ZOLVAPAudioProcessor.h"
#include "widgets/LevelScale.h"

#include <cmath>
#include <limits>

namespace zolv
{
namespace
{
constexpr double notYet = std::numeric_limits<double>::quiet_NaN();
constexpr float visibleAbove = 0.001f;
constexpr double maxFraction = 0.999999;

// Top of the strip the level layers are clipped to.
constexpr float layerTop = 7.5f;

juce::RangedAudioParameter& parameterOf (ZOLVAPAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

const std::atomic<float>& rawValueOf (ZOLVAPAudioProcessor& processor, const char* id)
{
    auto* value = processor.getValueTreeState().getRawParameterValue (id);
    jassert (value != nullptr);
    return *value;
}

juce::uint8 alphaFor (float opacity) noexcept
{
    if (opacity <= 0.0f)
        return 0;

    if (opacity >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (255.0f * opacity);
}

/** The strip of the plot from y 7 down by `height`, as the level layers clip to it. */
juce::Rectangle<int> layerClip (const PlotGeometry& geometry, float height)
{
    return { 3, 7, std::max (0, (int) std::ceil (geometry.plotWidth)), (int) std::ceil (std::max (height, 0.0f)) };
}

juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

WaveformDisplay::WaveformDisplay (ZOLVAPAudioProcessor& p)
    : processor (p),
      thresholdValue (rawValueOf (p, ids::threshold)),
      modeValue (rawValueOf (p, ids::mode)),
      bypassValue (rawValueOf (p, ids::bypass)),
      gesture (parameterOf (p, ids::threshold)),
      lastFrameMs (notYet),
      nextRepaintMs (notYet),
      lastThreshold (std::numeric_limits<float>::quiet_NaN())
{
    buildFramePath();
    applyRefreshKind (processor.getTuningValues().getGraphToggle() == 2 ? RefreshKind::verticalBlank
                                                                         : RefreshKind::timer);
    pendingRefreshKind = refreshKind;
}

WaveformDisplay::~WaveformDisplay()
{
    stopTimer();
    verticalBlank.reset();
}

//==============================================================================
int WaveformDisplay::windowSamplesFor (float graphSpanMs, double sampleRate) noexcept
{
    const auto spanMs = std::clamp ((double) graphSpanMs, 100.0, 30000.0);
    const auto samples = std::llround (spanMs * 0.001 * std::max (1.0, sampleRate));
    return (int) std::clamp (samples, 1LL, (long long) WaveformHistory::capacity);
}

int WaveformDisplay::currentWindowSamples() const noexcept
{
    return windowSamplesFor (processor.getTuningValues().get (graphSpd), processor.getSampleRate());
}

int WaveformDisplay::currentMode() const noexcept
{
    return std::clamp (juce::roundToInt (modeValue.load (std::memory_order_relaxed)), 0, 3);
}

bool WaveformDisplay::isBypassed() const noexcept
{
    return bypassValue.load (std::memory_order_relaxed) > 0.5f;
}

float WaveformDisplay::currentThreshold() const noexcept
{
    return thresholdValue.load (std::memory_order_relaxed);
}

//==============================================================================
void WaveformDisplay::timerCallback()
{
    runFrame();
}

void WaveformDisplay::runFrame()
{
    // Asked only when an idle display may re-arm the feed: on Linux every call is a
    // round trip to the X server.
    updateFrame (juce::Time::getMillisecondCounterHiRes(), [this] { return isShowing(); });
}

void WaveformDisplay::requestRefreshKind (RefreshKind kind)
{
    // Asking for the current kind cancels a switch that is already on its way.
    pendingRefreshKind = kind;

    if (kind != refreshKind && ! switchPosted)
    {
        switchPosted = true;
        triggerAsyncUpdate();
    }
}

void WaveformDisplay::handleAsyncUpdate()
{
    switchPosted = false;

    if (pendingRefreshKind != refreshKind)
        applyRefreshKind (pendingRefreshKind);
}

void WaveformDisplay::applyRefreshKind (RefreshKind kind)
{
    stopTimer();
    verticalBlank.reset();
    resetFrameClock();
    refreshKind = kind;

    if (kind == RefreshKind::timer)
        startTimer (1000 / framesPerSecond);
    else
        verticalBlank.emplace (this, [this] { runFrame(); });
}

void WaveformDisplay::resetFrameClock() noexcept
{
    lastFrameMs = notYet;
    nextRepaintMs = notYet;
    repaintPending = false;
}

void WaveformDisplay::anchorAtNewest() noexcept
{
    scrollAnchor = history.getWritePosition();
    scrollFraction = 0.0;
    anchorSet = true;
}

//==============================================================================
void WaveformDisplay::updateFrame (double nowMs, bool onScreen)
{
    updateFrame (nowMs, [onScreen] { return onScreen; });
}

void WaveformDisplay::updateFrame (double nowMs, const std::function<bool()>& isOnScreen)
{
    auto& tuning = processor.getTuningValues();
    const auto sampleRate = std::max (1.0, processor.getSampleRate());
    const auto windowSamples = currentWindowSamples();
    const auto numColumns = PlotGeometry::forSize (getWidth(), getHeight()).numColumns;
    auto changed = false;

    if (const auto toggle = tuning.getGraphToggle(); toggle != lastGraphToggle)
        restartForGraphToggle (toggle, windowSamples, numColumns);

    const auto dt = std::isnan (lastFrameMs) ? 1.0 / std::max (1, framesPerSecond)
                                             : std::clamp ((nowMs - lastFrameMs) / 1000.0, 0.001, 0.25);
    lastFrameMs = nowMs;

    if (resetRequested)
    {
        resetRequested = false;
        history.clear();
        anchorAtNewest();
        history.rebuildColumns (windowSamples, numColumns, scrollAnchor);
        feed.restart();
        changed = true;
    }

    // The columns follow the window length and the width before any sample arrives,
    // so the ordered copy below always has the plot's column count.
    if (history.matchGeometry (windowSamples, numColumns, scrollAnchor))
        changed = true;

    const auto mode = currentMode();
    const auto bypassed = isBypassed();
    const auto showEnvelope = mode != 0 && ! bypassed;

    // The processor has a ring while an editor is open, which it always is around a display.
    auto* ring = processor.getDisplayRing();
    const auto pulled = ring != nullptr ? feed.pull (*ring, sampleRate, dt, history) : WaveformFeed::Pull {};

    // Once the feed runs, every frame moves the plot.
    if (pulled.samples > 0)
        changed = true;

    const auto threshold = currentThreshold();

    if (mode != lastMode || bypassed != lastBypass || std::isnan (lastThreshold)
        || std::abs (threshold - lastThreshold) > 1.0e-4f)
    {
        lastMode = mode;
        lastBypass = bypassed;
        lastThreshold = threshold;
        changed = true;
    }

    if (fadeVisibility (pulled.consumed || history.getInputCount() > 0,
                        showEnvelope && history.getEnvelopeCount() > 0, dt))
        changed = true;

    advanceScroll (windowSamples, numColumns);

    if (history.updateOrdered (windowSamples, numColumns))
        changed = true;

    const auto active = updateActivity (pulled.consumed, changed, isOnScreen);

    if (const auto fps = active ? activeFramesPerSecond : idleFramesPerSecond; fps != framesPerSecond)
    {
        framesPerSecond = fps;

        if (refreshKind == RefreshKind::timer)
            startTimer (1000 / framesPerSecond);

        nextRepaintMs = nowMs;
    }

    requestRefreshKind (active && lastGraphToggle == 2 ? RefreshKind::verticalBlank : RefreshKind::timer);

    // A still display repaints now and then anyway, every 8 frames at 60 per second
    // and every 4 at 20.
    if (! changed && ++framesWithoutRepaint >= (framesPerSecond == idleFramesPerSecond ? 4 : 8))
    {
        framesWithoutRepaint = 0;
        changed = true;
    }

    paceRepaint (changed, nowMs);
}

void WaveformDisplay::restartForGraphToggle (int toggle, int windowSamples, int numColumns)
{
    // A switch of the refresh source starts the feed and the plot afresh.
    lastGraphToggle = toggle;
    resetFrameClock();
    feed.restart();
    anchorAtNewest();
    history.invalidateOrdered();
    history.rebuildColumns (windowSamples, numColumns, scrollAnchor);
    requestRefreshKind (toggle == 2 ? RefreshKind::verticalBlank : RefreshKind::timer);
}

bool WaveformDisplay::updateActivity (bool consumed, bool changed, const std::function<bool()>& isOnScreen)
{
    if (consumed)
    {
        idleFrames = 0;
        framesWithoutRepaint = 0;
        return true;
    }

    // Wraps rather than overflows, however long the display idles.
    idleFrames = idleFrames < std::numeric_limits<int>::max() ? idleFrames + 1 : rearmIntervalFrames;

    // The processor's feed can go off while this display still shows (an editor
    // closing on one thread as another opens on a second); an idle display switches
    // it back on now and then.
    if (idleFrames % rearmIntervalFrames == 0 && processor.getOpenEditorCount() > 0 && isOnScreen())
    {
        processor.reactivateDisplay();
        ++feedRearmCount;
    }

    const auto* ring = processor.getDisplayRing();
    return (ring != nullptr && ring->getNumReady() > 0) || inputVisibility > visibleAbove
        || envelopeVisibility > visibleAbove || changed;
}

bool WaveformDisplay::fadeVisibility (bool inputTarget, bool envelopeTarget, double dtSeconds) noexcept
{
    const auto fade = [dtSeconds] (float& visibility, bool visible)
    {
        const auto target = visible ? 1.0f : 0.0f;
        const auto tau = target > visibility ? 0.06 : 0.084;
        const auto before = visibility;
        visibility += (float) (1.0 - std::exp (-dtSeconds / std::max (tau, 0.001))) * (target - visibility);
        visibility = std::clamp (visibility, 0.0f, 1.0f);
        return std::abs (visibility - before) > 1.0e-4f;
    };

    const auto inputMoved = fade (inputVisibility, inputTarget);
    const auto envelopeMoved = fade (envelopeVisibility, envelopeTarget);
    return inputMoved || envelopeMoved;
}

void WaveformDisplay::advanceScroll (int windowSamples, int numColumns) noexcept
{
    constexpr auto capacity = WaveformHistory::capacity;

    if (! anchorSet)
    {
        anchorAtNewest();
        return;
    }

    const auto samplesPerColumn = std::max (1.0, (double) windowSamples / numColumns);
    const auto behind = [this] { return (history.getWritePosition() - scrollAnchor + capacity) % capacity; };

    if (const auto whole = (int) std::floor (behind() / samplesPerColumn); whole > 0)
    {
        const auto step = std::min (std::max ((int) std::floor (whole * samplesPerColumn), 0), capacity - 1);
        scrollAnchor = (scrollAnchor + step) % capacity;
    }

    scrollFraction = std::clamp (behind() / samplesPerColumn, 0.0, maxFraction);
}

void WaveformDisplay::paceRepaint (bool changed, double nowMs)
{
    if (std::isnan (nextRepaintMs))
        nextRepaintMs = nowMs;

    if (! changed && ! repaintPending)
        return;

    // Repaints keep to the frame period even when frames come faster (a 144 Hz
    // vertical blank); a change between them waits for the next slot.
    if (nextRepaintMs > nowMs + 0.25)
    {
        repaintPending = true;
        return;
    }

    repaintPending = false;
    repaint();
    ++repaintCount;

    const auto period = 1000.0 / std::max (1, framesPerSecond);

    if (nowMs - nextRepaintMs > 8.0 * period)
        nextRepaintMs = nowMs + period;
    else
    {
        do
            nextRepaintMs += period;
        while (nextRepaintMs <= nowMs);
    }
}

//==============================================================================
void WaveformDisplay::resized()
{
    buildFramePath();
    anchorAtNewest();
}

void WaveformDisplay::parentSizeChanged()
{
    backdropPieces.clear();   // the parent's background may have been made anew
}

void WaveformDisplay::buildFramePath()
{
    const auto geometry = PlotGeometry::forSize (getWidth(), getHeight());
    framePath.clear();
    framePath.addRoundedRectangle (geometry.frameArea(), PlotGeometry::cornerRadius);

    // Everything of the display outside the frame: the frame's rounded rectangle cut
    // out of the whole area (even-odd), reaching past the edges so they are whole.
    outsideFrame.clear();
    outsideFrame.addRectangle (getLocalBounds().expanded (2).toFloat());
    outsideFrame.addPath (framePath);
    outsideFrame.setUsingNonZeroWinding (false);
    frameStroke.clear();

    const auto fadeColour = colours::waveformBackground;
    const auto leftEnd = PlotGeometry::left + 1.75f * geometry.curveMargin;
    const auto rightStart = geometry.right - 1.5f * geometry.curveMargin;
    leftFade = { fadeColour.withAlpha ((juce::uint8) 245), PlotGeometry::left, 0.0f,
                 fadeColour.withAlpha ((juce::uint8) 0), leftEnd, 0.0f, false };
    rightFade = { fadeColour.withAlpha ((juce::uint8) 0), rightStart, 0.0f,
                  fadeColour.withAlpha ((juce::uint8) 214), geometry.right, 0.0f, false };
}

void WaveformDisplay::paint (juce::Graphics& g)
{
    const auto geometry = PlotGeometry::forSize (getWidth(), getHeight());
    const auto thresholdY = dbToY (currentThreshold(), PlotGeometry::top, geometry.bottom);

    if (framePath.isEmpty())
        buildFramePath();

    // The plot lies inside the frame. With a backdrop it is drawn unclipped and what
    // lies outside the frame is painted over it afterwards, which gives the same
    // pixels (the backdrop weighted by how much of each lies outside) and spares
    // every layer an intersection with the rounded outline. Without one the layers
    // are clipped to the frame, so the corners stay transparent.
    const auto opaque = backdrop != nullptr;

    {
        const juce::Graphics::ScopedSaveState insideFrame (g);

        if (opaque)
        {
            g.fillAll (colours::waveformBackground);
        }
        else
        {
            g.reduceClipRegion (framePath);
            g.setColour (colours::waveformBackground);
            g.fillRect (geometry.frameArea());
        }

        paintLevels (g, geometry, thresholdY);
    }

    {
        const juce::Graphics::ScopedSaveState insideFrame (g);

        if (! opaque)
            g.reduceClipRegion (framePath);

        paintEdgeFades (g);
    }

    paintBackdrop (g);

    // The bar is centred on the threshold's height, where the handle beside the
    // display points and where the brighter part of the level area ends.
    g.setColour (colours::threshold.withAlpha ((juce::uint8) 230));
    g.fillRect (juce::roundToInt (PlotGeometry::left) - 2, juce::roundToInt (thresholdY - 1.5f),
                juce::roundToInt (geometry.plotWidth) + 4, 3);

    g.setColour (colours::threshold);
    g.setFont (fontJost (18.0f));
    g.drawText ("THRESHOLD", juce::Rectangle<int> (juce::roundToInt (geometry.width - 108.0f),
                                                   juce::roundToInt (thresholdY - 20.0f), 92, 24),
                juce::Justification::topRight, false);

    if (! g.isClipEmpty())
    {
        // Stroked once per pixel density, as Graphics::strokePath would stroke it.
        const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (frameStroke.isEmpty() || pixelScale != frameStrokeScale)
        {
            frameStroke.clear();
            roundStroke (3.0f).createStrokedPath (frameStroke, framePath, {}, pixelScale);
            frameStrokeScale = pixelScale;
            ++frameStrokeVersion;
        }

        // Its scanline table is kept too: the frame stays where it is, frame after frame.
        g.setColour (colours::threshold);
        frameFill.fill (g, frameStroke, frameStrokeVersion, 0.0f, true);
    }
}

void WaveformDisplay::setBackdrop (std::function<void (juce::Graphics&)> paintBeneath)
{
    backdrop = std::move (paintBeneath);
    backdropPieces.clear();
    setOpaque (backdrop != nullptr);
    repaint();
}

void WaveformDisplay::paintBackdrop (juce::Graphics& g)
{
    if (backdrop == nullptr)
        return;

    // Outside the frame lie its rounded corners, clipped to the outline one small
    // square at a time, and the outermost row or column of each straight edge (the
    // next one is half outside, but under the stroke's opaque middle).
    const auto corner = (int) std::ceil (PlotGeometry::frameInset + PlotGeometry::cornerRadius) + 2;
    const auto width = getWidth(), height = getHeight();
    const juce::Rectangle<int> pieces[] {
        { 0, 0, corner, corner }, { width - corner, 0, corner, corner },
        { 0, height - corner, corner, corner }, { width - corner, height - corner, corner, corner },
        { corner, 0, width - 2 * corner, 1 }, { corner, height - 1, width - 2 * corner, 1 },
        { 0, corner, 1, height - 2 * corner }, { width - 1, corner, 1, height - 2 * corner }
    };

    const auto paintPiece = [this] (juce::Graphics& target, juce::Rectangle<int> piece, bool isCorner)
    {
        const juce::Graphics::ScopedSaveState state (target);

        if (target.reduceClipRegion (piece) && (! isCorner || target.reduceClipRegion (outsideFrame)))
        {
            target.setOrigin (-getPosition());
            backdrop (target);
        }
    };

    // At one device pixel per pixel the pieces are kept as images, the backdrop in
    // them weighted by how much of each pixel lies outside the frame, and laid over
    // the plot each frame.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        for (size_t i = 0; i < std::size (pieces); ++i)
            paintPiece (g, pieces[i], i < 4);

        return;
    }

    if (backdropPieces.empty() || getBounds() != backdropBounds)
    {
        backdropPieces.clear();
        backdropBounds = getBounds();

        for (size_t i = 0; i < std::size (pieces); ++i)
        {
            juce::Image image (juce::Image::ARGB, std::max (1, pieces[i].getWidth()), std::max (1, pieces[i].getHeight()),
                               true, juce::SoftwareImageType());
            juce::Graphics ig (image);
            ig.setOrigin (-pieces[i].getPosition());
            paintPiece (ig, pieces[i], i < 4);
            backdropPieces.push_back (std::move (image));
        }
    }

    for (size_t i = 0; i < std::size (pieces); ++i)
        g.drawImageAt (backdropPieces[i], pieces[i].getX(), pieces[i].getY());
}

void WaveformDisplay::paintLevels (juce::Graphics& g, const PlotGeometry& geometry, float thresholdY)
{
    constexpr float inputSmoothing = 0.18f, inputLineThickness = 1.15f;
    const auto n = geometry.numColumns;
    const auto cached = history.isOrderedValidFor (currentWindowSamples(), n);
    const auto fraction = (float) (cached ? history.getOrderedFraction() : scrollFraction);
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto mode = currentMode();

    // Without levels for this geometry there is no input to draw; a version of 0
    // never matches a built copy, so the shapes are rebuilt once levels arrive.
    const auto version = cached ? history.getOrderedVersion() : std::uint64_t { 0 };

    // Whole columns completed since the curves were built let them move on instead.
    const auto layout = cached ? history.getOrderedLayout() : std::uint64_t { 0 };
    const auto completed = cached ? history.getOrderedCompleted() : std::uint64_t { 0 };
    const auto dx = -geometry.columnSpacing * fraction;

    if (cached)
        inputCurve.update ({ version, n, geometry.columnSpacing, geometry.bottom, inputSmoothing, inputLineThickness,
                             pixelScale, false },
                           layout, completed, history.getOrderedInput(), geometry, true);

    if (cached && inputCurve.hasArea() && inputVisibility > visibleAbove)
    {
        // The area lies on the plain background: the layers are mixed with it here and
        // filled opaque, which writes pixels instead of blending each, once instead
        // of twice above the threshold (brighter there, the part of each hit that
        // opens the gate; half as bright below).
        const auto fill = colours::waveformInputFill;
        const auto halfLayer = fill.withAlpha (alphaFor (0.5f * inputVisibility));
        const auto below = colours::waveformBackground.overlaidWith (halfLayer);
        const auto above = colours::waveformBackground.overlaidWith (fill.withAlpha (alphaFor (0.92f * inputVisibility)))
                               .overlaidWith (halfLayer);
        const auto upper = layerClip (geometry, thresholdY - layerTop);
        const auto whole = layerClip (geometry, geometry.bottom - layerTop + 12.0f);

        {
            const juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (upper);
            g.setColour (above);
            inputCurve.fillArea (g, dx);
        }

        if (whole.getBottom() > upper.getBottom())
        {
            const juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (whole.withTop (upper.getBottom()));
            g.setColour (below);
            inputCurve.fillArea (g, dx);
        }

        if (inputCurve.getNumSegments() > 0)
        {
            const juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (layerClip (geometry, geometry.bottom - layerTop));
            g.setColour (colours::waveformInputLine.withAlpha (alphaFor (inputVisibility)));
            inputCurve.fillLine (g, dx);
        }
    }

    if ((mode != 0 && ! isBypassed()) || envelopeVisibility > visibleAbove)
    {
        const auto& tuning = processor.getTuningValues();
        const auto roundness = std::clamp (tuning.get (wRound) * 0.01f, 0.0f, 1.0f);
        const CurveShape::Key key { version, n, geometry.columnSpacing, geometry.bottom, roundness * 0.18f + 0.28f,
                                    std::clamp (tuning.get (wThick), 1.0f, 10.0f), pixelScale, mode != 0 };

        if (cached)
            envelopeLevels.assign (history.getOrderedEnvelope().begin(), history.getOrderedEnvelope().end());
        else
            envelopeLevels.assign ((size_t) n, std::numeric_limits<float>::quiet_NaN());

        // In the drum modes the envelope is one unbroken line, resting on the floor
        // where there is no data.
        if (key.floorForGaps)
            for (auto& level : envelopeLevels)
                if (! std::isfinite (level))
                    level = levelScale::floorDb;

        envelopeCurve.update (key, layout, completed, envelopeLevels, geometry, false);

        if (envelopeCurve.getNumSegments() > 0 && envelopeVisibility > visibleAbove)
        {
            const juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (layerClip (geometry, geometry.bottom - layerTop));
            g.setColour (colours::waveformEnvelope.withAlpha (alphaFor (envelopeVisibility)));
            envelopeCurve.fillLine (g, dx);
        }
    }
}

void WaveformDisplay::dropPaintCaches() noexcept
{
    inputCurve.invalidate();
    envelopeCurve.invalidate();
}

void WaveformDisplay::paintEdgeFades (juce::Graphics& g) const
{
    // The curves' ends and their rounded caps melt into the background at both edges.
    const auto geometry = PlotGeometry::forSize (getWidth(), getHeight());
    const auto height = geometry.bottom - layerTop;
    const auto leftWidth = 1.75f * geometry.curveMargin;
    const auto rightWidth = 1.5f * geometry.curveMargin;

    g.setGradientFill (leftFade);
    g.fillRect (juce::Rectangle<float> (PlotGeometry::left, layerTop, leftWidth, height));
    g.setGradientFill (rightFade);
    g.fillRect (juce::Rectangle<float> (geometry.right - rightWidth, layerTop, rightWidth, height));
}

//==============================================================================
void WaveformDisplay::mouseDown (const juce::MouseEvent& e)
{
    gesture.begin (thresholdForPointer (e.position.y, PlotGeometry::forSize (getWidth(), getHeight()).bottom));
    repaint();
}

void WaveformDisplay::mouseDrag (const juce::MouseEvent& e)
{
    gesture.drag (thresholdForPointer (e.position.y, PlotGeometry::forSize (getWidth(), getHeight()).bottom));
    repaint();
}

void WaveformDisplay::mouseUp (const juce::MouseEvent&)
{
    gesture.end();
}
} // namespace zolv
