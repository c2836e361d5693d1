/*
 * Tries the four sides of a target and returns the box moved to the side it fits closest. On each
 * side the box's centre may slide along a line, which is clamped to the area where the centre can
 * lie with the box still inside the available area. The point of that line nearest the target's
 * centre is the candidate, judged by its distance from the side's anchor.
 */
#include "editor/popups/CalloutPlacement.h"

namespace zolv
{
juce::Rectangle<int> placeCallout (juce::Rectangle<int> boxSize, juce::Rectangle<int> target,
                                   juce::Rectangle<int> available)
{
    auto bounds = boxSize.withZeroOrigin();
    const auto hw = bounds.getWidth() / 2;
    const auto hh = bounds.getHeight() / 2;
    const auto halfWidth = (float) hw;
    const auto halfHeight = (float) hh;

    // The box's centre slides along a line on each side of the target.
    const juce::Point<float> anchors[4] { { (float) target.getCentreX(), (float) target.getBottom() },
                                          { (float) target.getRight(),   (float) target.getCentreY() },
                                          { (float) target.getX(),       (float) target.getCentreY() },
                                          { (float) target.getCentreX(), (float) target.getY() } };

    const juce::Line<float> sides[4] { { anchors[0].translated (-halfWidth, halfHeight), anchors[0].translated (halfWidth, halfHeight) },
                                       { anchors[1].translated (halfWidth, -halfHeight), anchors[1].translated (halfWidth, halfHeight) },
                                       { anchors[2].translated (-halfWidth, -halfHeight), anchors[2].translated (-halfWidth, halfHeight) },
                                       { anchors[3].translated (-halfWidth, -halfHeight), anchors[3].translated (halfWidth, -halfHeight) } };

    const auto centreArea = available.reduced (hw, hh).toFloat();
    const auto targetCentre = target.getCentre().toFloat();
    auto nearest = 1.0e9f;

    for (int i = 0; i < 4; ++i)
    {
        const juce::Line<float> constrained (centreArea.getConstrainedPoint (sides[i].getStart()),
                                             centreArea.getConstrainedPoint (sides[i].getEnd()));

        const auto centre = constrained.findNearestPointTo (targetCentre);
        // With a 100 x 40 box, a 40 x 20 target at (200, 10) and a 600 x 400 area from the origin,
        // below gives the centre (220, 50), 20 from its anchor, and wins at position (170, 30).
        // Above is clamped to y = 20, just 10 from its anchor, so the 1000 added next is what
        // keeps it from winning.
        auto distance = centre.getDistanceFrom (anchors[i]);

        // A side on which the box cannot lie inside the available area comes last.
        if (! centreArea.intersects (sides[i]))
            distance += 1000.0f;

        // Strictly less, so on a tie the earlier side stays: below, right, left, above.
        if (distance < nearest)
        {
            nearest = distance;
            bounds.setPosition ((int) (centre.x - halfWidth), (int) (centre.y - halfHeight));
        }
    }

    return bounds;
}

} // namespace zolv
