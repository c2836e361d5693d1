# Unit and integration tests: one GoogleTest binary, each case registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB ZOLV_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
add_executable(zolv-tests ${ZOLV_TEST_SOURCES} tools/lv2/Lv2Metadata.cpp tools/host/Lv2Complaints.cpp)
target_link_libraries(zolv-tests PRIVATE zolv_tooling zolv_eval GTest::gtest)
zolv_precompile_juce_headers(zolv-tests <gtest/gtest.h>)
# Most of a test file's compile is reading the same headers: eight files at a time share it.
# (Joined so, a fixture in an anonymous namespace is no longer in the main file, and gcc
# would warn of every test built on one.)
set_target_properties(zolv-tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
target_compile_options(zolv-tests PRIVATE -Wno-subobject-linkage -Wno-redundant-decls)
# These define helpers under names that other test files use too: each compiles alone.
set_source_files_properties(
    tests/GatePlotTest.cpp
    tests/HostBundleTest.cpp
    tests/InstrumentKitTest.cpp
    tests/InstrumentScoreTest.cpp
    tests/LearnEngineTest.cpp
    tests/LookTest.cpp
    tests/PanelPainterTest.cpp
    tests/RenderPresetTest.cpp
    tests/RendererTest.cpp
    tests/WaveformDisplayTest.cpp
    TARGET_DIRECTORY zolv-tests
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# Tests that run the tools and load the built bundles find them here.
target_compile_definitions(zolv-tests PRIVATE
    ZOLV_RENDER_PATH="$<TARGET_FILE:zolv-render>"
    ZOLV_HOST_PATH="$<TARGET_FILE:zolv-host>"
    ZOLV_VST3_BUNDLE="${ZOLV_VST3_BUNDLE_DIR}"
    ZOLV_LV2_BUNDLE="${ZOLV_LV2_BUNDLE_DIR}"
    ZOLV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    ZOLV_GALLERY_PATH="$<TARGET_FILE:zolv-gallery>")
add_dependencies(zolv-tests zolv-render zolv-host zolv-gallery ZOLV_VST3 ZOLV_LV2)

gtest_discover_tests(zolv-tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The LV2 bundle in a real host: jalv on a JACK server with the dummy driver.
add_test(NAME Jalv.SmokeTest COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/jalv-smoke.sh" "${ZOLV_LV2_BUNDLE_DIR}")
set_tests_properties(Jalv.SmokeTest PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# The standalone app's real window on a virtual X display (Xvfb): clicked, dragged, closed,
# and its saved state read back. Screenshots go to build/e2e/.
add_test(NAME EndToEnd.StandaloneWindow
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/e2e-standalone.sh"
                 "$<TARGET_FILE:ZOLV_Standalone>" "$<TARGET_FILE:zolv-state-dump>" "${CMAKE_BINARY_DIR}/e2e")
set_tests_properties(EndToEnd.StandaloneWindow PROPERTIES TIMEOUT 90 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# The built user manual (target zolv-manual, part of the default build) names every
# parameter, mode, button and shortcut, and every picture it shows exists.
add_test(NAME Manual.Complete
         COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/tests/check-manual.py"
                 "${CMAKE_BINARY_DIR}/manual/manual.html" "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(Manual.Complete PROPERTIES TIMEOUT 30)
# The install command of the README, into temporary folders only (also as a normal user).
add_test(NAME Install.Check COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/install-check.sh" "${CMAKE_BINARY_DIR}")
set_tests_properties(Install.Check PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# The bleed evaluation's short run (a track per drum, ZOLV and the LSP gate) against the
# floors of tools/eval/Floors.h: what the drum modes achieve today must not get worse.
add_test(NAME Eval.QuickFloors
         COMMAND zolv-eval --quick --check-floors --lsp-host "$<TARGET_FILE:zolv-host>")
set_tests_properties(Eval.QuickFloors PROPERTIES TIMEOUT 300)

include(Sanitizers)
include(RealtimeTests)
