#include "InteractiveSlider.h"

#include "look/Fonts.h"

#include <charconv>
#include <cmath>

namespace zolv
{
namespace
{
    const juce::Identifier knobTypeProperty { "knob_type" };
    const juce::Identifier integerDisplayProperty { "integerDisplay" };
    const juce::Identifier percentDisplayProperty { "percentDisplay" };
    const juce::Identifier secondsDisplayProperty { "showSecondsAt1000ms" };
    const juce::Identifier secondSuffixInputProperty { "allowSecondSuffixInput" };
    const juce::Identifier maxAtMinimumProperty { "showMaxAtMinimum" };

    /** A 0..1 range may overshoot 1 by this much and still count as one. */
    constexpr double unitRangeLimit = 1.000000001;
    /** How close to the minimum a value must be to show as "MAX": 1e-6, widened
        by a hair so that a value entered as min + 1e-6 still counts although its
        difference from min comes out a few ulps above 1e-6 (as it does for -24). */
    constexpr double maxAtMinimumTolerance = 1.0e-6 * (1.0 + 1.0e-5);
    /** Typed decimals carry binary representation error (0.29 * 100 is
        28.999999999999996); truncation forgives this much of a hundredth. */
    constexpr double truncationSlack = 1.0e-6;
}

//==============================================================================
void InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor::returnPressed()
{
    if (onConfirm != nullptr)
        onConfirm();
    else
        juce::TextEditor::returnPressed();
}

InteractiveSlider::InlineEditLabel::InlineEditLabel (juce::Colour textColour, const juce::Font& labelFont)
    : editTextColour (textColour), editFont (labelFont)
{
}

juce::TextEditor* InteractiveSlider::InlineEditLabel::createEditorComponent()
{
    auto* ed = new InlineConfirmTextEditor();

    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId,
                     juce::TextEditor::highlightColourId })
        ed->setColour (id, juce::Colours::transparentBlack);

    ed->setColour (juce::TextEditor::textColourId, editTextColour);
    ed->setColour (juce::TextEditor::highlightedTextColourId, editTextColour);
    ed->setColour (juce::CaretComponent::caretColourId, editTextColour);
    ed->setJustification (juce::Justification::centred);
    ed->setFont (editFont);
    ed->applyFontToAllText (editFont);
    ed->setBorder ({ 0, 0, 0, 0 });
    return ed;
}

//==============================================================================
InteractiveSlider::InteractiveSlider()
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

InteractiveSlider::~InteractiveSlider()
{
    stopTimer();
    dismissInlineEditor();

    // A label closed by Return may still hold its editor and its modal state.
    for (auto* label : labels)
    {
        label->onEditorHide = nullptr;
        label->hideEditor (true);
    }

    labels.clear();
}

void InteractiveSlider::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

juce::int64 InteractiveSlider::now() const
{
    return clock != nullptr ? clock() : (juce::int64) juce::Time::getMillisecondCounter();
}

//==============================================================================
void InteractiveSlider::setDragSensitivityFor (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (juce::jmax (1, e.mods.isShiftDown() ? fineDragExtent : normalDragExtent));
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    setDragSensitivityFor (e);
    juce::Slider::mouseDown (e);
    stopTimer();
    isFading = false;
    valueAlpha = 1.0f;
    repaint();
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Set on every event, so pressing or releasing Shift mid-drag takes effect at once.
    setDragSensitivityFor (e);

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void InteractiveSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    stopTimer();
    isFading = false;

    if (alwaysShowValue)
        showValueNow();
    else
        startTimer (holdMs);
}

void InteractiveSlider::showValueNow()
{
    stopTimer();
    isFading = false;
    valueAlpha = 1.0f;
    repaint();
}

void InteractiveSlider::timerCallback()
{
    if (! isFading)
    {
        // The hold is over: the fade starts now.
        isFading = true;
        fadeStartMs = now();
        startTimer (fadeTickMs);
        return;
    }

    const auto elapsed = now() - fadeStartMs;
    valueAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - (float) elapsed / (float) fadeMs);
    repaint();

    if (elapsed >= fadeMs)
    {
        stopTimer();
        valueAlpha = 0.0f;
        repaint();
    }
}

//==============================================================================
juce::Font InteractiveSlider::getValueFont() const
{
    if (fixedValueFont)
        return fontMediumStrict (valueFontSize);

    const auto knobType = getProperties()[knobTypeProperty].toString();

    if (knobType == "black" || knobType == "white" || knobType == "blue")
        return fontMediumStrict (valueFontSize);

    return fontJost (valueFontSize);
}

void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    const auto a = alwaysShowValue ? 1.0f : valueAlpha;

    if (isEditing || a <= 0.0f)
        return;

    auto colour = findColour (juce::Slider::textBoxTextColourId);
    colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * a)));

    auto text = getTextFromValue (getValue());

    if (text == "-0.00")
        text = "0.00";

    g.setColour (colour);
    g.setFont (getValueFont());
    g.drawText (text, juce::Rectangle<int> (0, 0, getWidth(), getHeight()), juce::Justification::centred, false);
}

//==============================================================================
InteractiveSlider::DisplayFlags InteractiveSlider::readDisplayFlags() const
{
    const auto& props = getProperties();

    DisplayFlags f;
    f.integer = (bool) props[integerDisplayProperty];
    f.percent = (bool) props[percentDisplayProperty];
    f.secondsAt1000 = (bool) props[secondsDisplayProperty];
    f.secondSuffixInput = (bool) props[secondSuffixInputProperty];
    f.maxAtMinimum = (bool) props[maxAtMinimumProperty];
    return f;
}

double InteractiveSlider::displayScale (bool percentDisplay) const
{
    const auto lo = getMinimum();
    const auto hi = juce::jmax (getMaximum(), lo);
    return (percentDisplay && lo >= 0.0 && hi <= unitRangeLimit) ? 100.0 : 1.0;
}

juce::String InteractiveSlider::getTextFromValue (double value)
{
    const auto display = readDisplayFlags();

    if (display.maxAtMinimum && std::abs (value - getMinimum()) <= maxAtMinimumTolerance)
        return "MAX";

    const auto x = value * displayScale (display.percent);

    juce::String s;

    if (display.integer)
    {
        s = juce::String (juce::roundToInt (x));
    }
    else
    {
        s = juce::String (x, 2, false);

        if (s == "-0.00")
            s = "0.00";
    }

    // roundToInt rounds halves to even: 1500 ms shows "2s", and so does 2500 ms.
    if (display.secondsAt1000 && x >= 999.5)
        return juce::String (juce::roundToInt (x * 0.001)) + "s";

    return s + getTextValueSuffix();
}

double InteractiveSlider::getValueFromText (const juce::String& text)
{
    const auto display = readDisplayFlags();
    const auto current = getValue();

    auto t = text.trim();

    if (t.isEmpty())
        return current;

    double multiplier = 1.0;

    if (display.secondSuffixInput && t.endsWithIgnoreCase ("s") && ! t.endsWithIgnoreCase ("ms"))
    {
        t = t.dropLastCharacters (1).trim();
        multiplier = 1000.0;
    }

    const auto suffix = getTextValueSuffix();

    if (suffix.isNotEmpty() && t.endsWithIgnoreCase (suffix))
        t = t.dropLastCharacters (suffix.length()).trim();

    if (t.endsWithChar ('%'))
        t = t.dropLastCharacters (1).trim();

    const auto number = parseNumber (t);

    if (! number.has_value())
        return current;

    const auto v = *number * multiplier;
    const auto scale = displayScale (display.percent);
    double e = 0.0;

    if (display.integer)
    {
        e = juce::roundToInt (v) / scale;
    }
    else
    {
        // Truncated toward zero to two decimals of the number as typed (in the
        // displayed unit), so text typed back from the display keeps its value.
        const auto hundredths = v * 100.0;
        e = std::trunc (hundredths + std::copysign (truncationSlack, hundredths)) / 100.0 / scale;
    }

    const auto lo = getMinimum();
    const auto hi = juce::jmax (getMaximum(), lo);

    if (e < lo)
        return lo;

    return juce::jmin (hi, e);
}

std::optional<double> InteractiveSlider::parseNumber (const juce::String& text)
{
    const auto t = text.trim();

    if (t.isEmpty())
        return std::nullopt;

    int dots = 0, commas = 0;
    std::string chars;
    chars.reserve ((size_t) t.length());

    for (int i = 0; i < t.length(); ++i)
    {
        const auto c = t[i];

        if (c >= '0' && c <= '9')
            chars.push_back ((char) c);
        else if (c == '.')
            ++dots, chars.push_back ('.');
        else if (c == ',')
            ++commas, chars.push_back ('.');   // a decimal comma reads as a point
        else if ((c == '+' || c == '-') && i == 0)
            chars.push_back ((char) c);
        else
            return std::nullopt;
    }

    if (dots > 1 || commas > 1 || (dots > 0 && commas > 0))
        return std::nullopt;

    // std::from_chars takes no leading '+', and unlike strtod it ignores the
    // process locale, so a host's decimal comma cannot change what parses.
    size_t start = 0;

    if (chars[0] == '+')
        start = 1;

    const auto* first = chars.data() + start;
    const auto* last = chars.data() + chars.size();

    if (first == last)
        return std::nullopt;

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::fixed);

    if (error != std::errc() || end == first || end != last || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

//==============================================================================
InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor* InteractiveSlider::getInlineTextEditor() const
{
    if (auto* label = inlineLabel.getComponent())
        return dynamic_cast<InlineEditLabel::InlineConfirmTextEditor*> (label->getCurrentTextEditor());

    return nullptr;
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isEditing || ! isEnabled())
        return;

    dismissInlineEditor();
    isEditing = true;
    valueAlpha = 0.0f;
    repaint();
    valueBeforeEdit = getValue();
    editCommitted = false;

    const auto font = getValueFont();
    const auto textColour = findColour (juce::Slider::textBoxTextColourId);

    auto* label = labels.add (new InlineEditLabel (textColour, font));
    addAndMakeVisible (label);
    inlineLabel = label;

    const auto h = juce::roundToInt (font.getHeight()) + 2;
    const auto y = juce::jmax (0, (getHeight() - h) / 2);
    label->setBounds (0, y, getWidth(), h);

    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, textColour);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (font);
    label->setText ({}, juce::dontSendNotification);
    label->setEditable (true, true, true);

    juce::Component::SafePointer<InteractiveSlider> safeThis (this);
    label->onEditorHide = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->inlineEditorHidden();
    };

    label->showEditor();

    if (safeThis == nullptr || inlineLabel == nullptr)
        return;

    if (auto* ed = getInlineTextEditor())
    {
        ed->onConfirm = [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->confirmInlineEdit();
        };

        ed->grabKeyboardFocus();
        ed->setCaretPosition (0);
        ed->setBorder ({ 0, 0, 0, 0 });
        ed->setJustification (juce::Justification::centred);
        ed->setIndents (0, juce::jmax (0, juce::roundToInt ((label->getHeight() - ed->getFont().getHeight()) * 0.5f)));
    }
}

void InteractiveSlider::confirmInlineEdit()
{
    auto* ed = getInlineTextEditor();

    if (ed == nullptr)
        return;

    const auto v = getValueFromText (ed->getText().trim());
    juce::Component::SafePointer<InteractiveSlider> safeThis (this);

    if (v != getValue())
        setValue (v, juce::sendNotificationSync);

    // A value listener may have closed the editor or deleted the knob.
    if (safeThis == nullptr)
        return;

    editCommitted = true;

    // Return arrives here from inside the text editor's own keyPressed, which still
    // reads its members after returnPressed, and the label's hideEditor would delete
    // it there. So the knob ends the edit now, and the label closes its editor on
    // the next message, just before it is deleted.
    if (auto* label = inlineLabel.getComponent())
    {
        label->onEditorHide = nullptr;
        inlineEditorHidden();
    }
}

void InteractiveSlider::inlineEditorHidden()
{
    juce::Component::SafePointer<InteractiveSlider> safeThis (this);

    if (! editCommitted)
    {
        // Escape or loss of focus: back to the value held when the editor opened,
        // even if it was changed from elsewhere in the meantime.
        setValue (valueBeforeEdit, juce::sendNotificationSync);

        if (safeThis == nullptr)
            return;
    }

    stopTimer();
    auto* closed = inlineLabel.getComponent();
    inlineLabel = nullptr;
    isEditing = false;
    showValueNow();
    startTimer (holdMs);   // the new value stays visible for a while, then fades

    if (closed == nullptr)
        return;

    // The label (or its editor) is still inside its own callback here: it goes later,
    // and until then neither shows nor takes clicks or keys.
    closed->setInterceptsMouseClicks (false, false);
    closed->setVisible (false);
    juce::Component::SafePointer<InlineEditLabel> safeLabel (closed);

    juce::MessageManager::callAsync ([safeThis, safeLabel]
    {
        if (safeThis != nullptr && safeLabel != nullptr)
        {
            safeLabel->hideEditor (true);
            safeThis->labels.removeObject (safeLabel.getComponent());
        }
    });
}

void InteractiveSlider::dismissInlineEditor()
{
    if (auto* label = inlineLabel.getComponent())
    {
        label->onEditorHide = nullptr;
        label->hideEditor (true);   // leaves the label's modal state before it goes
        label->setEditable (false, false, false);
        removeChildComponent (label);
        inlineLabel = nullptr;
        labels.removeObject (label);
    }

    if (isEditing)
    {
        isEditing = false;
        showValueNow();
    }
}

} // namespace zolv
