// Typed and host text to values: parseParameterText always gives a finite number, and
// the knob's getValueFromText a finite value within the knob's range, for every way
// the editor configures a knob.
#include "FuzzSupport.h"
#include "state/ParameterText.h"
#include "widgets/InteractiveSlider.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// One row of the table below, which Fixture turns into one slider. Rows are filled by position, so
// reordering fields silently changes what every row means.
struct KnobSetup
{
    double minimum, maximum;
    const char* suffix;
    // Five adjacent flags that the compiler cannot tell apart: the 1 to 5000 " ms" row sets
    // integer, seconds and secondInput, and leaves percent and maxAtMinimum off.
    bool integer, percent, seconds, secondInput, maxAtMinimum;
};

// Ranges and display switches of the kinds the editor uses, plus degenerate ones.
constexpr KnobSetup knobSetups[] = {
    { -80.0, 0.0, " dB", false, false, false, false, false },
    { 0.0, 1.0, "%", true, true, false, false, false },
    { 0.0, 100.0, "%", false, true, false, false, false },
    { 1.0, 5000.0, " ms", true, false, true, true, false },
    { 0.0, 2000.0, " ms", false, false, true, false, false },
    { 0.1, 500.0, " ms", false, false, false, true, false },
    { 0.0, 24.0, " dB", true, false, false, false, true },
    { 20.0, 20000.0, " Hz", true, false, false, false, false },
    { -1.0, 1.0, "", false, false, false, false, false },
    { 1.0e-6, 1.0e9, "x", false, false, false, false, false },
};

struct Fixture
{
    Fixture()
    {
        for (const auto& setup : knobSetups)
        {
            auto slider = std::make_unique<zolv::InteractiveSlider>();
            slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            // An interval of 0 means no step, so values are not snapped to a grid.
            slider->setRange (setup.minimum, setup.maximum, 0.0);
            slider->setTextValueSuffix (setup.suffix);
            auto& props = slider->getProperties();
            // Properties accept any key, so a misspelt name here would compile and leave that
            // display switch unset.
            props.set ("integerDisplay", setup.integer);
            props.set ("percentDisplay", setup.percent);
            props.set ("showSecondsAt1000ms", setup.seconds);
            props.set ("allowSecondSuffixInput", setup.secondInput);
            props.set ("showMaxAtMinimum", setup.maxAtMinimum);
            sliders.push_back (std::move (slider));
        }
    }

    std::vector<std::unique_ptr<zolv::InteractiveSlider>> sliders;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Must come before the first Fixture, whose sliders are JUCE components and need the message
    // manager.
    zolv::fuzz::initialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built on the first input and reused for all later ones; never deleted, so no slider is
    // destroyed during exit().
    static auto& fixture = *new Fixture();
    const auto input = zolv::fuzz::textOf (data, size);
    // -1 tells libFuzzer to keep this input out of the corpus.
    if (! input.has_value())
        return -1;
    const auto& text = *input;

    const auto value = zolv::parseParameterText (text);
    // fail() does not return, so the formatting further down only gets finite values.
    if (! std::isfinite (value))
        zolv::fuzz::fail ("parseParameterText gave a value that is not finite");
    // -0.0f equals 0.0f and passes.
    if (! zolv::isNumericParameterText (text) && value != 0.0f)
        zolv::fuzz::fail ("text that is not a number did not read as 0");

    // The host text of that value reads back as the same kind of thing.
    if (! std::isfinite (zolv::parseParameterText (zolv::formatParameterValue (value))))
        zolv::fuzz::fail ("the text of a parsed value does not parse to a finite value");

    for (auto& slider : fixture.sliders)
    {
        const auto v = slider->getValueFromText (text);
        // Has to precede the range check: NaN compares false with both bounds and would slip
        // through it.
        if (! std::isfinite (v))
            zolv::fuzz::fail ("getValueFromText gave a value that is not finite");
        // Both ends are allowed: for the -80 to 0 knob, -80 passes and -80.5 fails.
        if (v < slider->getMinimum() || v > slider->getMaximum())
            zolv::fuzz::fail ("getValueFromText gave a value outside the knob's range");
    }

    return 0;
}
