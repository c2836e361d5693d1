#pragma once

#include "tools/common/DrumTrack.h"

#include <memory>
#include <vector>

namespace zolv::eval
{
/** The instruments a groove plays, by the names the scenarios use for them. */
inline constexpr const char* kitRoles[] = { "Kick", "Snare", "HatClosed", "HatOpen", "HatPedal",
                                            "Ride", "Crash", "Tom1", "Tom2", "TomFloor" };

/** An acoustic kit from Debian's Hydrogen packages and which of its instruments
    plays each role. */
struct KitEntry
{
    const char* name;    // the kit's folder under the Hydrogen drumkits, as --kit takes it
    const char* package; // the Debian package that installs it
    bool heldOut;        // kept for checking a change, never for tuning one
    bool inAll;          // run by --kit all (and the full run)
    /** The drumkit.xml instrument for each of kitRoles, in that order; nullptr
        where the kit has none (the groove then leaves that role out). */
    const char* instruments[std::size (kitRoles)];
};

/** The kits of the evaluation, GMRockKit (the quick run's) first, then those --kit all
    leaves out. */
const std::vector<KitEntry>& evaluationKits();

/** The kit a --kit argument names: its folder name, or a part of it that only one kit
    has, ignoring case, spaces and punctuation ("pearl", "millo"). */
const KitEntry* findKit (const juce::String& name);

juce::File kitFolder (const KitEntry& kit);

/** The kit's samples by role, read from its drumkit.xml, at the sample rate. */
juce::Result openKit (const KitEntry& kit, double sampleRate, std::unique_ptr<tools::DrumKit>& opened);
} // namespace zolv::eval
