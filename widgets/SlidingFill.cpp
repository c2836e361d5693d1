#include "SlidingFill.h"

#include <cmath>

namespace zolv
{
namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using EdgeTableRegion = juce::RenderingHelpers::ClipRegions<SoftwareState>::EdgeTableRegion;
using RectangleListRegion = juce::RenderingHelpers::ClipRegions<SoftwareState>::RectangleListRegion;

/** The software renderer's current state, reached through its stack (a protected
    member, named here through a class derived from the renderer). */
struct StateAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static SoftwareState& currentState (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        constexpr auto stackMember = &StateAccess::stack;
        return *(renderer.*stackMember);
    }
};

// Slack around the path's bounds: the table clamps edges to its area, and a slide of
// up to a few pixels must not bring a clamped edge into view.
constexpr int margin = 8;
} // namespace

void SlidingFill::fill (juce::Graphics& g, const juce::Path& path, std::uint64_t pathVersion, float dx, bool keepAtOnce)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (renderer == nullptr || path.isEmpty())
    {
        g.fillPath (path, juce::AffineTransform::translation (dx, 0.0f));
        return;
    }

    auto& state = StateAccess::currentState (*renderer);

    if (state.clip == nullptr)
        return;

    // Device space is the component's space scaled (on dense displays) and moved; the
    // slide becomes a sideways move in device pixels as long as nothing rotates or skews.
    const auto deviceTransform = state.transform.getTransform();

    if (deviceTransform.mat01 != 0.0f || deviceTransform.mat10 != 0.0f)
    {
        g.fillPath (path, juce::AffineTransform::translation (dx, 0.0f));
        return;
    }

    if (! table.has_value() || builtVersion != pathVersion || builtTransform != deviceTransform)
    {
        // A table pays off from the first frame that draws the shape slid elsewhere;
        // a shape drawn once, or again in place, is filled as it is.
        if (! keepAtOnce && (seenVersion != pathVersion || seenTransform != deviceTransform || seenDx == dx))
        {
            seenVersion = pathVersion;
            seenTransform = deviceTransform;
            seenDx = dx;
            g.fillPath (path, juce::AffineTransform::translation (dx, 0.0f));
            return;
        }

        const auto area = path.getBoundsTransformed (deviceTransform).getSmallestIntegerContainer().expanded (margin);
        table.emplace (area, path, deviceTransform);
        table->optimiseTable();   // every frame copies it: no unused room per line
        builtVersion = pathVersion;
        builtTransform = deviceTransform;
    }

    const juce::ReferenceCountedObjectPtr<EdgeTableRegion> region (new EdgeTableRegion (*table));
    // Whole 1/256 steps, as the table stores its edges.
    region->edgeTable.translate (std::round (dx * deviceTransform.mat00 * 256.0f) / 256.0f, 0);

    // Under a clip of one rectangle (the usual case) the table is cut to it line by
    // line and filled. The renderer's own way cuts away each rectangle around the
    // clip in turn, which walks every line several times.
    const auto* rectangles = dynamic_cast<const RectangleListRegion*> (state.clip.get());

    if (rectangles != nullptr && rectangles->clip.getNumRectangles() == 1 && state.fillType.isColour())
    {
        region->edgeTable.clipToRectangle (rectangles->clip.getRectangle (0));

        if (! region->edgeTable.isEmpty())
            region->fillAllWithColour (state, state.fillType.colour.getPixelARGB(), false);

        return;
    }

    state.fillShape (*region, false);
}
} // namespace zolv
