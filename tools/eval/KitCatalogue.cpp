#include "KitCatalogue.h"

#include "tools/eval/HydrogenKit.h"

namespace zolv::eval
{
const std::vector<KitEntry>& evaluationKits()
{
    // Roles:                Kick, Snare, HatClosed, HatOpen, HatPedal, Ride, Crash, Tom1, Tom2, TomFloor
    static const std::vector<KitEntry> kits {
        { "GMRockKit", "hydrogen-data", false, true,
          { "Kick", "Snare", "Hat Closed", "Hat Open", "Hat Pedal", "Ride", "Crash", "Tom 1", "Tom 2", "Floor Tom" } },
        // Two toms and no pedal hat.
        { "BJA_Pacific", "hydrogen-drumkits", false, true,
          { "BassDrum", "Snare", "Hi Hat Closed", "Hi Hat Opened", nullptr, "Ride", "Crash Left", "Tom", nullptr, "Floor Tom" } },
        // Few layers, the toms one each. "Snare Rock" goes from plain strokes to rim shots
        // as it gets louder; the 16" crash's softer layers are ride and cup strokes, so the 20" one.
        { "ColomboAcousticDrumkit", "hydrogen-drumkits", false, true,
          { "BassDrum", "Snare Rock", "Closed HH", "Open HH", "Pedal HH", "ride-crash20inch", "crash20inch--2",
            "Tom Hi", "Tom Mid", "Tom Low" } },
        { "ForzeeStereo", "hydrogen-drumkits", false, true,
          { "Kick (Tama Superstar 22\")", "Snare (Pearl Free Floating Maple 14x3.5)", "Hi-Hat Closed (Paiste Alpha Metal edge 14\")",
            "Hi-Hat Open (Paiste Alpha Metal edge 14\")", "Hi-Hat Pedal (Paiste Alpha Metal edge 14\")", "Ride (Custom, Zagrebin 22\")",
            "Crash (Paiste Rude Thin 18\")", "Tom High (Tama Superstar 12\")", "Tom Mid (Tama Superstar 13\")",
            "Tom Low (Tama Superstar 16\")" } },
        // Held out: another maker, room and mic set-up, FLAC layers with gains of their own.
        // Its high and mid toms are the same samples, so it plays only one of them.
        { "Millo_MultiLayered2", "hydrogen-drumkits", true, true,
          { "Kick", "Snare Rock", "Closed HH", "Open HH", "Pedal HH", "Ride Rock", "Crash", "Tom Hi", nullptr, "Tom Low" } },
        // Every sample it plays here is GMRockKit's, byte for byte: in --kit all it would
        // only count GMRockKit twice.
        { "The Black Pearl 1.0", "hydrogen-drumkits", false, false,
          { "Pearl Kick", "Pearl Snare", "Sabian Hat Closed", "Sabian Hat Open", "Sabian Hat Pedal", "Paiste Ride",
            "Sabian Crash", "Pearl Tom 1", "Pearl Tom 2", "Pearl Tom Floor" } },
    };
    return kits;
}

namespace
{
    juce::String comparable (const juce::String& name)
    {
        juce::String letters;
        for (auto c : name.toLowerCase())
            if (juce::CharacterFunctions::isLetterOrDigit (c))
                letters << c;
        return letters;
    }
} // namespace

const KitEntry* findKit (const juce::String& name)
{
    const auto wanted = comparable (name);
    if (wanted.isEmpty())
        return nullptr;
    const KitEntry* partial = nullptr;
    int partials = 0;
    for (const auto& kit : evaluationKits())
    {
        const auto candidate = comparable (kit.name);
        if (candidate == wanted)
            return &kit;
        if (candidate.contains (wanted))
        {
            partial = &kit;
            ++partials;
        }
    }
    return partials == 1 ? partial : nullptr;
}

juce::File kitFolder (const KitEntry& kit)
{
    return tools::defaultKitFolder().getSiblingFile (kit.name);
}

juce::Result openKit (const KitEntry& kit, double sampleRate, std::unique_ptr<tools::DrumKit>& opened)
{
    const auto folder = kitFolder (kit);
    if (! folder.isDirectory())
        return juce::Result::fail ("the drum kit " + folder.getFullPathName() + " is missing; install it with: apt-get install "
                                   + kit.package);

    tools::DrumKit::InstrumentLayers listed;
    if (auto read = readHydrogenKit (folder.getChildFile ("drumkit.xml"), listed); read.failed())
        return read;

    tools::DrumKit::InstrumentLayers byRole;
    for (size_t r = 0; r < std::size (kitRoles); ++r)
    {
        if (kit.instruments[r] == nullptr)
            continue;
        const auto found = listed.find (kit.instruments[r]);
        if (found == listed.end())
            return juce::Result::fail (juce::String ("the kit ") + kit.name + " lists no instrument \"" + kit.instruments[r] + "\"");
        byRole[kitRoles[r]] = found->second;
    }
    opened = std::make_unique<tools::DrumKit> (folder, sampleRate, std::move (byRole), kit.package);
    return juce::Result::ok();
}
} // namespace zolv::eval
