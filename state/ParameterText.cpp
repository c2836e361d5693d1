/*
 * Converts parameter values to unit-free text and reads typed text back. Reading trims the text,
 * removes at most one unit suffix and accepts only a plain decimal; the numeric check follows the
 * same steps, so both agree on what counts as a number.
 */
#include "ParameterText.h"

#include <cmath>

namespace zolv
{
juce::String formatParameterValue (float value, int /*maximumLength*/)
{
    // A small negative such as -0.004 rounds to "-0.00", which would otherwise show a sign on
    // zero.
    auto text = juce::String (value, 2);
    return text == "-0.00" ? juce::String ("0.00") : text;
}

namespace
{
    // Only one suffix goes: "12 ms" becomes "12", but "5 ms s" becomes "5 ms" and is then rejected
    // as a number.
    juce::String stripOneUnitSuffix (const juce::String& text)
    {
        // Tested in this order so that "ms" wins over "s".
        for (auto* suffix : { "%", "db", "ms", "sec", "s", "x" })
            if (text.endsWithIgnoreCase (suffix))
                return text.dropLastCharacters ((int) std::strlen (suffix)).trim();

        return text;
    }

    // Returns true for "", "+" and "." as well, so callers must also check sawDigit. A second
    // point, a later sign or an exponent as in "1e5" fails.
    bool isPlainDecimal (const juce::String& text, bool& sawDigit)
    {
        sawDigit = false;
        bool sawPoint = false;
        int index = 0;

        for (auto c : text)
        {
            if (juce::CharacterFunctions::isDigit (c))
                sawDigit = true;
            else if ((c == '+' || c == '-') && index == 0)
                ;
            else if (c == '.' && ! sawPoint)
                sawPoint = true;
            else
                return false;

            ++index;
        }

        return true;
    }
} // namespace

bool isNumericParameterText (const juce::String& text)
{
    bool sawDigit = false;
    return isPlainDecimal (stripOneUnitSuffix (text.trim()), sawDigit) && sawDigit
        && std::isfinite ((float) stripOneUnitSuffix (text.trim()).getDoubleValue());
}

float parseParameterText (const juce::String& text)
{
    const auto number = stripOneUnitSuffix (text.trim());

    bool sawDigit = false;
    if (! isPlainDecimal (number, sawDigit) || ! sawDigit)
        return 0.0f;

    // A long run of digits can exceed the range of a float, and such a value reads as 0 rather
    // than infinity.
    const auto value = (float) number.getDoubleValue();
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace zolv
