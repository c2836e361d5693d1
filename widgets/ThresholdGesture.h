#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zolv
{
/** Sets "Threshold" from a mouse drag as one change gesture: the gesture begins at
    mouse-down and ends at mouse-up, so a host records the whole drag as one edit
    (one undo step, one automation pass) however many values it sets. A gesture
    still open when this object is destroyed is ended then. */
class ThresholdGesture
{
public:
    explicit ThresholdGesture (juce::RangedAudioParameter& thresholdParameter);
    ~ThresholdGesture();

    /** Mouse-down: opens the gesture (once) and sets the level. */
    void begin (float dB);
    /** Mouse-drag: sets the level inside the open gesture. */
    void drag (float dB);
    /** Mouse-up: closes the gesture, if one is open. */
    void end();

    bool isOpen() const noexcept { return open; }

private:
    void set (float dB);

    juce::RangedAudioParameter& parameter;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (ThresholdGesture)
};
/** The threshold a press or drag at height y sets, on the level scale from 15.5 to
    scaleBottom: anything above y 7.5 (also a drag past the top edge) is 0 dB, and the
    height is otherwise held within the scale. */
float thresholdForPointer (float y, float scaleBottom) noexcept;
} // namespace zolv
