#pragma once
// TEMPORARY STUB (replaced by the real widget before commit)
#include <juce_gui_basics/juce_gui_basics.h>
class ZOLVAPAudioProcessor;
namespace zolv {
class WaveformDisplay : public juce::Component { public: explicit WaveformDisplay (ZOLVAPAudioProcessor&) {} };
}
