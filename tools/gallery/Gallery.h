#pragma once

// The widget gallery: named render functions, each drawing one picture headless.
// zolv-gallery writes every registered picture as "<name>.png" into a folder.

#include <juce_gui_basics/juce_gui_basics.h>

namespace zolv::gallery
{
/** Draws one picture. Runs on the message thread with JUCE initialised; nothing
    is ever put on the desktop (use Component::createComponentSnapshot). */
using RenderFunction = juce::Image (*)();

struct Entry
{
    const char* name;        // file name without ".png": lower case, digits and "_"
    RenderFunction render;
};

/** Every registered picture, in the order of the registration list in
    GalleryMain.cpp. */
const std::vector<Entry>& entries();

//==============================================================================
// Helpers for render functions.

/** A cleared ARGB image drawn by the software renderer. */
juce::Image blankImage (int width, int height);

/** The editor's background picture at the editor's own scale (880 x 416),
    cropped to `area` of the editor. */
juce::Image editorBackdrop (juce::Rectangle<int> area);

/** A caption line under or over a picture. */
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  juce::Justification justification = juce::Justification::centred);

//==============================================================================
// Look and panels (LookGallery.cpp).
juce::Image renderPanelDefault();
juce::Image renderPanelAccent();
juce::Image renderKnobsPink();
juce::Image renderKnobsBlue();
juce::Image renderKnobsWhite();
juce::Image renderFonts();

// Widgets: declare further render functions here and define them in a file of
// their own in tools/gallery/ (every .cpp there is compiled in).

// Bar button, knob, overlays and learn progress bar (ControlGallery.cpp).
juce::Image renderBarButtonMode();
juce::Image renderBarButtonPalette();
juce::Image renderBarButtonPaletteAccent();
juce::Image renderBarButtonHeader();
juce::Image renderBarButtonPlain();
juce::Image renderKnobTypes();
juce::Image renderKnobValueFade();
juce::Image renderOverlayPulse();
juce::Image renderLearnProgress();

// Waveform display with its threshold handle (WaveformGallery.cpp).
juce::Image renderWaveformKick();
juce::Image renderWaveformBasic();
juce::Image renderWaveformStopped();
// The whole window (EditorGallery.cpp).
juce::Image renderEditorDefault();
juce::Image renderEditorBypassed();
juce::Image renderEditorModeBasic();
juce::Image renderEditorModeKick();
juce::Image renderEditorModeSnare();
juce::Image renderEditorModeToms();
juce::Image renderEditorKickThreshold0();
juce::Image renderEditorKickThreshold24();
juce::Image renderEditorKickThreshold60();
juce::Image renderEditorAdvancedOpen();
juce::Image renderEditorInfoOpen();
juce::Image renderEditorInfoShortcutsOff();
// The hidden tuning panel on each page, and learning a kick (EditorGallery.cpp).
juce::Image renderEditorTuningP1();
juce::Image renderEditorTuningP2();
juce::Image renderEditorTuningP3();
juce::Image renderEditorTuningP4();
juce::Image renderEditorTuningP5();
juce::Image renderEditorTuningP6();
juce::Image renderEditorLearning();
juce::Image renderEditorLearnComplete();

// The preset browser over the window (PresetBrowserGallery.cpp).
juce::Image renderPresetBrowserScrolling();
juce::Image renderPresetBrowserCollapsed();
juce::Image renderPresetBrowserFactoryOnly();
juce::Image renderPresetBrowserHover();
// The embedded dialogs over the window (DialogGallery.cpp).
juce::Image renderDialogMessageBox();
juce::Image renderDialogOverwrite();
juce::Image renderDialogPresetName();

// The A/B state menu over the window (StateMenuGallery.cpp).
juce::Image renderStateMenuA();
juce::Image renderStateMenuAPaste();
juce::Image renderStateMenuB();
juce::Image renderStateMenuBPaste();
juce::Image renderStateMenuHover();

} // namespace zolv::gallery
