// zolv-gallery: draws ZOLV's widgets headless and writes them as PNG files.
//
//   zolv-gallery OUTPUT_FOLDER    writes every picture as OUTPUT_FOLDER/<name>.png and
//                                 prints one line per file: "<name>.png <width> <height>"
//   zolv-gallery --list           prints the picture names, one per line
//
// Exit code 0 on success, 1 when a picture could not be drawn or written, 2 on
// wrong arguments.

#include "tools/gallery/Gallery.h"

#include <iostream>

namespace zolv::gallery
{
// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Both --list and the drawing loop walk it, which gives them the same names in the
// same order. A repeated name would make the later picture replace the earlier one's file, and a
// new function has to be declared in Gallery.h before it can be listed here.
const std::vector<Entry>& entries()
{
    // ==== Registration list =========================================================
    // One line per picture: { "file_name", renderFunction }. Names must be unique.
    static const std::vector<Entry> list {
        // Look-and-feels, fonts and panels.
        { "panel_default", renderPanelDefault },
        { "panel_accent",  renderPanelAccent },
        { "knobs_pink",    renderKnobsPink },
        { "knobs_blue",    renderKnobsBlue },
        { "knobs_white",   renderKnobsWhite },
        { "fonts",         renderFonts },

        // Widgets: add yours below.
        { "bar_button_mode",           renderBarButtonMode },
        { "bar_button_palette",        renderBarButtonPalette },
        { "bar_button_palette_accent", renderBarButtonPaletteAccent },
        { "bar_button_header",         renderBarButtonHeader },
        { "bar_button_plain",          renderBarButtonPlain },
        { "knob_types",                renderKnobTypes },
        { "knob_value_fade",           renderKnobValueFade },
        { "overlay_pulse",             renderOverlayPulse },
        { "learn_progress",            renderLearnProgress },
        { "waveform_kick",             renderWaveformKick },
        { "waveform_basic",            renderWaveformBasic },
        { "waveform_stopped",          renderWaveformStopped },

        // The whole window.
        { "editor_default",            renderEditorDefault },
        { "editor_bypassed",           renderEditorBypassed },
        { "editor_mode_basic",         renderEditorModeBasic },
        { "editor_mode_kick",          renderEditorModeKick },
        { "editor_mode_snare",         renderEditorModeSnare },
        { "editor_mode_toms",          renderEditorModeToms },
        { "editor_kick_threshold_0",   renderEditorKickThreshold0 },
        { "editor_kick_threshold_24",  renderEditorKickThreshold24 },
        { "editor_kick_threshold_60",  renderEditorKickThreshold60 },
        { "editor_advanced_open",      renderEditorAdvancedOpen },
        { "editor_info_open",          renderEditorInfoOpen },
        { "editor_info_shortcuts_off", renderEditorInfoShortcutsOff },
        { "editor_tuning_p1",          renderEditorTuningP1 },
        { "editor_tuning_p2",          renderEditorTuningP2 },
        { "editor_tuning_p3",          renderEditorTuningP3 },
        { "editor_tuning_p4",          renderEditorTuningP4 },
        { "editor_tuning_p5",          renderEditorTuningP5 },
        { "editor_tuning_p6",          renderEditorTuningP6 },
        { "editor_learning",           renderEditorLearning },
        { "editor_learn_complete",     renderEditorLearnComplete },

        // The preset browser.
        { "preset_browser_scrolling",    renderPresetBrowserScrolling },
        { "preset_browser_collapsed",    renderPresetBrowserCollapsed },
        { "preset_browser_factory_only", renderPresetBrowserFactoryOnly },
        { "preset_browser_hover",        renderPresetBrowserHover },
        // The embedded dialogs.
        { "dialog_message_box",        renderDialogMessageBox },
        { "dialog_overwrite",          renderDialogOverwrite },
        { "dialog_preset_name",        renderDialogPresetName },

        // The A/B state menu: "Paste state" disabled with an empty clipboard, offered after a copy.
        { "state_menu_a",       renderStateMenuA },
        { "state_menu_a_paste", renderStateMenuAPaste },
        { "state_menu_b",       renderStateMenuB },
        { "state_menu_b_paste", renderStateMenuBPaste },
        { "state_menu_hover",   renderStateMenuHover },
    };
    // ==== End of the registration list ==============================================
    return list;
}

} // namespace zolv::gallery

namespace
{
// Returns the exit code for wrong arguments, so that main can print the help and leave in one
// statement.
int usage()
{
    // Goes to the error stream, which keeps standard output for names and file lines that a script
    // may read.
    std::cerr << "usage: zolv-gallery OUTPUT_FOLDER\n"
                 "       zolv-gallery --list\n";
    return 2;
}

// Returns false when the file cannot be opened or the encoder fails; the stream is closed on
// return.
bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream opens an existing file at its end, so without this a second run would
    // append the new PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    // Starts JUCE before a component, font or image is made, and shuts it down when main returns,
    // after the objects declared below it are gone.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    using namespace zolv::gallery;

    // argc counts the program name too, so exactly one argument is accepted.
    if (argc != 2)
        return usage();

    const auto argument = juce::String::fromUTF8 (argv[1]);

    // Tested before the check for a leading "-", which would otherwise refuse it. Only names are
    // read here; no picture is drawn.
    if (argument == "--list")
    {
        for (const auto& entry : entries())
            std::cout << entry.name << "\n";
        return 0;
    }

    // A mistyped option such as "--lst" ends in the help text instead of creating a folder of that
    // name. A folder that does start with "-" can be given as "./-name".
    if (argument.startsWith ("-"))
        return usage();

    // A relative path is taken from the working directory; getChildFile returns an absolute path
    // as it is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argument);

    // Succeeds when the folder already exists, so repeated runs can write to the same place.
    if (! folder.createDirectory())
    {
        std::cerr << "zolv-gallery: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // A failed picture is counted and the loop goes on, so one failure does not hold back the
    // rest.
    int failures = 0;

    for (const auto& entry : entries())
    {
        const auto image = entry.render();
        const auto file = folder.getChildFile (juce::String (entry.name) + ".png");

        // An invalid image stops the test before writePng, so a file left by an earlier run is not
        // deleted in that case.
        if (! image.isValid() || ! writePng (image, file))
        {
            std::cerr << "zolv-gallery: could not write " << file.getFullPathName() << "\n";
            ++failures;
            continue;
        }

        // Printed only after a successful write. For panel_default, with an area of 480 x 260 and
        // a caption band of 32, the line is "panel_default.png 480 292".
        std::cout << entry.name << ".png " << image.getWidth() << " " << image.getHeight() << "\n";
    }

    // The count is reduced to 1, because 2 means wrong arguments.
    return failures == 0 ? 0 : 1;
}
