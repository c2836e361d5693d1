#pragma once

// Corrections to the dsp.ttl that JUCE's LV2 helper writes for the plug-in, applied as a build
// step right after it. JUCE 7.0.5 writes a discrete parameter's scale points as normalised
// values (0, 0.333333, 0.666667, 1 for "Mode") although every value an LV2 host exchanges
// with the plug-in is a plain one (0 to 3), writes the maker's e-mail as a bare address, and
// lists the plug-in's own bypass as a property although the host's "enabled" port drives it.

#include <juce_core/juce_core.h>

namespace zolv::lv2
{
struct MetadataFix
{
    juce::String text;   // the corrected dsp.ttl
    juce::String error;  // why the text could not be corrected (then text is empty)
};

/** The corrected text of a dsp.ttl: scale points at the plain values their steps stand for
    (minimum + (maximum - minimum) * step / (steps - 1)), "mailto:" before the maintainer's
    e-mail, and hostBypassId left out of patch:writable and patch:readable. Correcting the
    corrected text changes nothing. Text that does not have the form JUCE writes is an error,
    so that a changed helper cannot slip wrong metadata through. */
MetadataFix fixDspTtl (const juce::String& dspTtl, const juce::String& hostBypassId);
} // namespace zolv::lv2
