# Command-line tools: the offline renderer and the headless plug-in host.

# Helpers shared by the renderer, the tests and the benchmarks.
add_library(zolv_tooling STATIC
    tools/common/OfflineRender.cpp
    tools/common/DrumTrack.cpp
    tools/render/GatePlot.cpp)
target_link_libraries(zolv_tooling PUBLIC zolv_shared_code)

add_executable(zolv-render tools/render/RenderMain.cpp)
target_link_libraries(zolv-render PRIVATE zolv_tooling)

# zolv-eval: the bleed evaluation (scripts/eval.sh). Its scenarios, runs and scores are
# a library so that the tests can check the scoring on traces of their own.
add_library(zolv_eval STATIC
    tools/eval/Scoring.cpp
    tools/eval/HydrogenKit.cpp
    tools/eval/KitCatalogue.cpp
    tools/eval/Groove.cpp
    tools/eval/Room.cpp
    tools/eval/Scenario.cpp
    tools/eval/GateRuns.cpp
    tools/eval/LspGate.cpp
    tools/eval/Report.cpp
    tools/eval/FloorCheck.cpp)
target_link_libraries(zolv_eval PUBLIC zolv_tooling)
add_executable(zolv-eval tools/eval/EvalMain.cpp)
target_link_libraries(zolv-eval PRIVATE zolv_eval)

# The headless host loads the built bundles (and installed LV2 plug-ins, to time
# them side by side) through JUCE's own hosting classes, so it compiles JUCE's
# juce_audio_processors with hosting switched on and does not link the plug-in code.
# The modules below it do not depend on the hosting switches: it links the release
# build's (zolv_juce_base).
zolv_juce_module_sources(zolv_host_juce_sources juce_audio_processors)
juce_add_console_app(zolv-host PRODUCT_NAME "zolv-host")
target_sources(zolv-host PRIVATE
    tools/host/HostMain.cpp
    tools/host/Hosting.cpp
    tools/host/HostParameters.cpp
    tools/host/Validate.cpp
    tools/host/Bench.cpp
    tools/host/Lv2Complaints.cpp
    presets/StrictUtf8.cpp
    ${zolv_host_juce_sources})
# The host builds one file of the plug-in code (a text check) from the source tree.
target_include_directories(zolv-host PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(zolv-host PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1)
target_link_libraries(zolv-host PRIVATE
    juce::juce_audio_processors
    zolv_juce_base
    PkgConfig::ZOLV_CODECS
    juce::juce_recommended_config_flags)

# zolv-state-dump: prints the parameters of a saved session (a state blob, or the
# standalone app's settings file) as ID=TEXT lines; the end-to-end test reads with it.
add_executable(zolv-state-dump tools/statedump/StateDumpMain.cpp)
target_link_libraries(zolv-state-dump PRIVATE zolv_shared_code)
# Corrects the Turtle files JUCE's LV2 helper writes into the bundle (tools/lv2/Lv2Metadata.h),
# right after the helper, on every build of the LV2 format. It needs nothing but juce_core
# (the release build's, from zolv_juce_base).
juce_add_console_app(zolv-lv2-metadata PRODUCT_NAME "zolv-lv2-metadata")
target_sources(zolv-lv2-metadata PRIVATE
    tools/lv2/Lv2MetadataMain.cpp
    tools/lv2/Lv2Metadata.cpp)
target_compile_definitions(zolv-lv2-metadata PRIVATE JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0)
target_link_libraries(zolv-lv2-metadata PRIVATE zolv_juce_base juce::juce_recommended_config_flags)

add_dependencies(ZOLV_LV2 zolv-lv2-metadata)
add_custom_command(TARGET ZOLV_LV2 POST_BUILD
    COMMAND zolv-lv2-metadata "${ZOLV_LV2_BUNDLE_DIR}" Bypass
    VERBATIM)
