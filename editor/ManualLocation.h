#pragma once

#include <juce_core/juce_core.h>

namespace zolv
{
/** Where cmake --install puts the manual, below the install prefix. */
inline constexpr const char* installedManualPath = "share/doc/zolv/manual.html";

/** The installed manual for a binary at `binary` (the standalone app, or the
    plug-in's shared library inside its bundle): the first existing
    <folder>/share/doc/zolv/manual.html, trying every folder above the binary
    from the nearest up (a prefix's bin/ZOLV, lib/lv2/ZOLV.lv2/libZOLV.so and
    lib/vst3/ZOLV.vst3/Contents/<arch>/ZOLV.so all sit below their prefix), then
    each of `fallbackPrefixes` in order. Returns {} when there is none. */
juce::File findInstalledManual (const juce::File& binary, const juce::Array<juce::File>& fallbackPrefixes);

/** The address the MANUAL button opens: the installed copy as a file: URL when
    there is one (looked for from the running binary or plug-in, then in
    /usr/local and /usr), otherwise the web page links::manual. */
juce::URL manualAddress();
} // namespace zolv
