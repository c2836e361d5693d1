# Reading JUCE's module headers is most of the compile time of a file of ZOLV's own
# code or of its tests. The targets that compile many such files (the shared code, the
# tests, the sanitizer test binaries) precompile them once per target.
# Not for targets that compile JUCE's module sources: those set switches before they
# include the module headers.
function(zolv_precompile_juce_headers target)
    target_precompile_headers(${target} PRIVATE <juce_audio_processors/juce_audio_processors.h> ${ARGN})
endfunction()
