# The gate engine (engine/): the pure DSP, with no plug-in, parameter tree, slots or
# files. An object library whose objects go into the plug-in's shared code, so the
# formats, the tools and the tests all link it; it compiles against the plug-in's JUCE
# configuration (it uses a few of JUCE's header-only DSP classes).
set(ZOLV_ENGINE_SOURCES
    engine/TailSplit.cpp
    engine/TuningValues.cpp
    engine/LookAheadDelay.cpp
    engine/ModeEqualiser.cpp
    engine/SidechainConditioner.cpp
    engine/GateChunkValues.cpp
    engine/GateDetector.cpp
    engine/GateEnvelope.cpp
    engine/DebleedChunkValues.cpp
    engine/DebleedSplit.cpp
    engine/DebleedGain.cpp
    engine/HighFrequencyCompressor.cpp
    engine/DebleedStage.cpp
    engine/FeatureBands.cpp
    engine/OnsetBands.cpp
    engine/OnsetVerdict.cpp
    engine/Periodicity.cpp
    engine/InstrumentScore.cpp
    engine/InstrumentClassifier.cpp
    engine/LearnProfile.cpp
    engine/LearnEngine.cpp
    engine/GateEngine.cpp)
list(TRANSFORM ZOLV_ENGINE_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")

# Compiles the engine's sources into a target with the plug-in's JUCE configuration.
function(zolv_use_engine_configuration target)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,INCLUDE_DIRECTORIES>)
endfunction()

add_library(zolv_engine OBJECT ${ZOLV_ENGINE_SOURCES})
zolv_use_engine_configuration(zolv_engine)
# Hidden like the rest of the plug-in's code: in position-independent code a visible
# function may be interposed, so the compiler would not inline the chain's calls.
set_target_properties(zolv_engine PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)
target_link_libraries(zolv_engine PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
target_sources(ZOLV PRIVATE $<TARGET_OBJECTS:zolv_engine>)
