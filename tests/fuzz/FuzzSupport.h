#pragma once

#include "presets/StrictUtf8.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

// libFuzzer's entry points, which every target defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace zolv::fuzz
{
/** Once per fuzzing process: HOME points at a fresh temporary folder (so the presets
    a processor installs never touch the user's own folder) and JUCE's message manager
    runs on this thread, as a host's message thread would. Nothing here is torn down:
    libFuzzer leaves through exit(), and the initialiser stays alive until then. */
inline void initialiseProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zolv-fuzz-home-" + juce::Uuid().toDashedString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

/** A failed property: reported with its reason, then treated as a crash, so libFuzzer
    keeps the input that caused it. */
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "\n==ZOLV-FUZZ== property violated: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

/** The input as text, or nothing when it is not strictly UTF-8: the framework's
    strings may only hold such text (broken or overlong sequences make them read or
    write past their end), and every text reaching the code under test (typed, from a
    host, from a checked file or folder listing) has been checked to be so. */
inline std::optional<juce::String> textOf (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    if (size > (size_t) std::numeric_limits<int>::max() || ! zolv::isStrictUtf8 (bytes, size))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, (int) size);
}

/** The absolute path with symbolic links resolved as far as the path exists and the
    rest normalised lexically ("." and ".." folded). Works for names the file system
    would refuse (too long, say), which weakly_canonical reports as errors. */
inline juce::File canonicalOf (const juce::File& file)
{
    namespace fs = std::filesystem;
    const fs::path path (file.getFullPathName().toStdString());

    // The longest part of the path that exists, made canonical; the rest appended.
    auto existing = path;
    std::error_code error;
    while (existing.has_relative_path() && ! fs::exists (existing, error))
        existing = existing.parent_path();

    const auto base = fs::canonical (existing, error);
    if (error)
        return {};

    const auto rest = path.lexically_relative (existing);
    const auto joined = (rest.empty() || rest == ".") ? base : (base / rest).lexically_normal();
    return juce::File (juce::String (joined.string()));
}

} // namespace zolv::fuzz
