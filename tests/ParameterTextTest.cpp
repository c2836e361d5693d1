/*
 * Checks the conversion between parameter values and text, first through the two free functions
 * and then through the processor's parameters, where parsed text is also limited to the range and
 * normalised to 0..1.
 */
#include "state/ParameterText.h"
#include "processor/ZOLVAPAudioProcessor.h"

#include <gtest/gtest.h>

// The whole text has to match: "12a" gives 0, not the leading 12, and "12msec" fails although "ms"
// and "sec" are accepted.
TEST (ParameterText, ParsesNumbersWithOneUnitAndRejectsTheRest)
{
    struct Case { const char* text; float expected; };
    const Case cases[] = {
        { "50%", 50.0f }, { "-12 dB", -12.0f }, { "-12dB", -12.0f }, { "1.5sec", 1.5f }, { "1.5 s", 1.5f },
        { "250ms", 250.0f }, { "2x", 2.0f }, { "  +7.25  ", 7.25f }, { ".5", 0.5f }, { "-0", 0.0f },
        { "12a", 0.0f }, { "--3", 0.0f }, { "", 0.0f }, { "   ", 0.0f }, { "3.2.1", 0.0f }, { "-", 0.0f },
        { ".", 0.0f }, { "1e3", 0.0f }, { "5-", 0.0f }, { "10 %%", 0.0f }, { "inf", 0.0f }, { "nan", 0.0f },
        { "12msec", 0.0f }, { "1,5", 0.0f },
        // Too large for a float reads as 0, not as infinity.
        { "1000000000000000000000000000000000000000000000", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (zolv::parseParameterText (c.text), c.expected) << "text: \"" << c.text << "\"";
}

TEST (ParameterText, FormatsWithTwoDecimalsAndNoNegativeZero)
{
    struct Case { float value; const char* expected; };
    // 1.005f is stored slightly below 1.005 and rounds down, while 12.345f is stored slightly
    // above and rounds up.
    const Case cases[] = { { -0.001f, "0.00" }, { 100.0f, "100.00" }, { -24.0f, "-24.00" }, { 1.005f, "1.00" },
                           { 0.0f, "0.00" }, { -0.0f, "0.00" }, { 12.345f, "12.35" }, { -120.0f, "-120.00" } };

    for (const auto& c : cases)
        EXPECT_EQ (zolv::formatParameterValue (c.value), c.expected) << "value: " << c.value;
}

TEST (ParameterText, HostTextIsClampedToTheRange)
{
    ZOLVAPAudioProcessor processor;
    auto& state = processor.getValueTreeState();

    auto* tail = state.getParameter ("Tail");
    // getValueForText returns 0..1, so the result is converted back to compare it in milliseconds.
    EXPECT_FLOAT_EQ (state.getParameterRange ("Tail").convertFrom0to1 (tail->getValueForText ("250 ms")), 250.0f);
    EXPECT_FLOAT_EQ (tail->getValueForText ("5000"), 1.0f);
    EXPECT_FLOAT_EQ (tail->getValueForText ("garbage"), 0.0f); // 0 clamps to the 5 ms minimum

    auto* threshold = state.getParameter ("Threshold");
    EXPECT_EQ (threshold->getText (threshold->getValueForText ("-12 dB"), 0), "-12.00");
    // Unreadable text parses as 0, which for Threshold is the top of -60..0, not the bottom as for
    // Tail.
    EXPECT_EQ (threshold->getText (threshold->getValueForText ("12a"), 0), "0.00");
}
