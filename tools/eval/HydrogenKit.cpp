/*
 * Reads a Hydrogen drumkit.xml into a map from instrument name to velocity layers. readHydrogenKit
 * checks the root element, then collectInstruments searches the tree for instruments and
 * collectLayers gathers the samples of each. Tags are compared without their namespace prefix, so
 * kits with and without one read alike.
 */
#include "HydrogenKit.h"

namespace zolv::eval
{
namespace
{
    // Looks at direct children only and takes the first match. A missing child and an empty one
    // both give an empty string.
    juce::String childText (const juce::XmlElement& element, const juce::String& name)
    {
        for (auto* child : element.getChildIterator())
            if (child->getTagNameWithoutNamespace() == name)
                return child->getAllSubText().trim();
        return {};
    }

    /** Layers sit in the instrument or, in newer kits, in its instrumentComponent. */
    void collectLayers (const juce::XmlElement& element, std::vector<tools::KitLayer>& layers)
    {
        for (auto* child : element.getChildIterator())
        {
            const auto tag = child->getTagNameWithoutNamespace();
            if (tag == "layer")
            {
                tools::KitLayer layer;
                layer.fileName = childText (*child, "filename");
                // A layer that gives only a file name covers velocities 0 to 1 at gain 1.
                const auto number = [&] (const char* name, float otherwise) {
                    const auto text = childText (*child, name);
                    return text.isEmpty() ? otherwise : text.getFloatValue();
                };
                layer.minVelocity = number ("min", 0.0f);
                layer.maxVelocity = number ("max", 1.0f);
                layer.gain = number ("gain", 1.0f);
                if (layer.fileName.isNotEmpty())
                    layers.push_back (layer);
            }
            else if (tag == "instrumentComponent")
            {
                collectLayers (*child, layers);
            }
        }
    }

    void collectInstruments (const juce::XmlElement& element, tools::DrumKit::InstrumentLayers& instruments)
    {
        for (auto* child : element.getChildIterator())
        {
            if (child->getTagNameWithoutNamespace() != "instrument")
            {
                // Descends through whatever wraps the instruments, so their depth in the file does
                // not matter.
                collectInstruments (*child, instruments);
                continue;
            }
            std::vector<tools::KitLayer> layers;
            collectLayers (*child, layers);
            const auto name = childText (*child, "name");
            // The first instrument with layers keeps a repeated name; an earlier one without
            // layers does not claim it.
            if (name.isNotEmpty() && ! layers.empty() && instruments.count (name) == 0)
                instruments[name] = std::move (layers);
        }
    }
} // namespace

juce::Result readHydrogenKit (const juce::File& drumkitXml, tools::DrumKit::InstrumentLayers& instruments)
{
    const auto document = juce::parseXML (drumkitXml);
    if (document == nullptr || document->getTagNameWithoutNamespace() != "drumkit_info")
        return juce::Result::fail ("cannot read the kit list " + drumkitXml.getFullPathName());
    // Cleared only once the file has parsed, so an unreadable list leaves the caller's map as it
    // was, while one without usable instruments leaves it empty.
    instruments.clear();
    collectInstruments (*document, instruments);
    if (instruments.empty())
        return juce::Result::fail ("the kit list " + drumkitXml.getFullPathName() + " names no instrument with samples");
    return juce::Result::ok();
}
} // namespace zolv::eval
