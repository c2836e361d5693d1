#pragma once

#include <juce_core/juce_core.h>

namespace zolv
{
/** Why a preset file operation failed. The numbers are stable: the editor picks
    its own title and message by them. */
enum class PresetError : int
{
    ok = 0,
    invalidName = 1,
    folderError = 2,
    noWriteAccess = 3,
    tempFileError = 4,
    writeError = 5,
    commitError = 6,
    serialiseError = 7
};

/** The outcome of a preset file operation: a code and a diagnostic message (empty
    on success). The message is for diagnostics; the editor words its own. */
struct PresetResult
{
    PresetError code = PresetError::ok;
    juce::String message;

    bool wasOk() const noexcept { return code == PresetError::ok; }
    bool failed() const noexcept { return ! wasOk(); }
    int getCode() const noexcept { return static_cast<int> (code); }

    static PresetResult ok() { return {}; }

    /** A failure with the store's usual message for the code. */
    static PresetResult fail (PresetError error) { return { error, defaultMessageFor (error) }; }

    /** A failure with a message of the caller's choosing. */
    static PresetResult fail (PresetError error, const juce::String& text) { return { error, text }; }

    /** The store's message for each code. A failed commit has a second message,
        `commitMissingMessage`, for a target that is gone after the replace. */
    static juce::String defaultMessageFor (PresetError error)
    {
        switch (error)
        {
            case PresetError::ok:             return {};
            case PresetError::invalidName:    return "Invalid user preset name.";
            case PresetError::folderError:    return "Failed to create preset parent directory.";
            case PresetError::noWriteAccess:  return "Write access denied for preset target.";
            case PresetError::tempFileError:  return "Failed to open temporary preset file.";
            case PresetError::writeError:     return "Failed while writing temporary preset file.";
            case PresetError::commitError:    return "Failed to replace preset target with temporary file.";
            case PresetError::serialiseError: return "Could not serialise preset state.";
        }
        return {};
    }

    static constexpr const char* commitMissingMessage = "Preset file missing after commit.";
};
} // namespace zolv
