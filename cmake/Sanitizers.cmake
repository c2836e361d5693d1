# Each sanitizer's flags compile JUCE's modules once (zolv_add_juce_library) and the gate
# engine once (with the display ring, which it feeds), for every test binary built with
# those flags. The JUCE configuration (module switches, plug-in defines, include
# folders) is the plug-in's own, taken from the shared-code target.
function(zolv_add_sanitizer_libraries prefix)
    cmake_parse_arguments(ARG "" "" "FLAGS" ${ARGN})
    # -O1 keeps the instrumented build quick to compile and the reports' stacks readable.
    set(options ${ARG_FLAGS} -O1 -g)
    zolv_add_juce_library(${prefix}_juce
        MODULES ${ZOLV_JUCE_BASE_MODULES} ${ZOLV_JUCE_PROCESSOR_MODULES}
        OPTIONS ${options})
    target_link_options(${prefix}_juce INTERFACE ${ARG_FLAGS})

    add_library(${prefix}_engine OBJECT ${ZOLV_ENGINE_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/processor/DisplayFeed.cpp")
    zolv_use_engine_configuration(${prefix}_engine)
    target_compile_options(${prefix}_engine PRIVATE ${options})
endfunction()

zolv_add_sanitizer_libraries(zolv_tsan FLAGS -fsanitize=thread)

# The lock-free and hand-over code also runs under ThreadSanitizer: the whole gate
# engine and the display ring. They need only JUCE's core and audio basics.
add_executable(zolv-tsan-tests
    $<TARGET_OBJECTS:zolv_tsan_engine>
    tests/DisplayRingTest.cpp
    tests/LearnEngineTest.cpp
    tests/LearnProfileTest.cpp)
zolv_use_engine_configuration(zolv-tsan-tests)
target_link_libraries(zolv-tsan-tests PRIVATE zolv_tsan_juce)
target_compile_options(zolv-tsan-tests PRIVATE -fsanitize=thread -O1 -g)
target_link_libraries(zolv-tsan-tests PRIVATE GTest::gtest GTest::gtest_main)

add_test(NAME ThreadSanitizer.LearnHandOverAndDisplayRing COMMAND zolv-tsan-tests)
set_tests_properties(ThreadSanitizer.LearnHandOverAndDisplayRing PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66"
    TIMEOUT 600)

# A test binary with every source of the plug-in compiled once more with a sanitizer's
# flags, linking that sanitizer's JUCE and engine (zolv_tsan_*, zolv_asan_*).
function(zolv_add_instrumented_tests target)
    cmake_parse_arguments(ARG "" "PREFIX" "FLAGS;SOURCES" ${ARGN})
    set(plugin_sources ${ZOLV_SOURCES})
    list(REMOVE_ITEM plugin_sources "${CMAKE_CURRENT_SOURCE_DIR}/processor/DisplayFeed.cpp")
    add_executable(${target} ${plugin_sources} $<TARGET_OBJECTS:${ARG_PREFIX}_engine> tests/TestMain.cpp ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_PREFIX}_juce ZolvBinaryData GTest::gtest)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,INCLUDE_DIRECTORIES>)
    target_compile_options(${target} PRIVATE ${ARG_FLAGS} -O1 -g)
    zolv_precompile_juce_headers(${target} <gtest/gtest.h>)
    # Most of a file's compile is reading the same headers: eight files at a time share it.
    # The waveform display defines helpers under names that other files use too.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage -Wno-redundant-decls)
    set_source_files_properties(widgets/WaveformDisplay.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The whole processor under ThreadSanitizer, so that an audio thread and the message
# thread can be run against each other on the real ZOLVAPAudioProcessor (tests/tsan/).
# The plug-in, the tools and the other tests are built exactly as before.
zolv_add_instrumented_tests(zolv-tsan-processor-tests
    PREFIX zolv_tsan
    FLAGS -fsanitize=thread
    SOURCES tests/tsan/ProcessorConcurrencyTest.cpp)

add_test(NAME ThreadSanitizer.ProcessorUnderConcurrentUse COMMAND zolv-tsan-processor-tests)
set_tests_properties(ThreadSanitizer.ProcessorUnderConcurrentUse PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66"
    TIMEOUT 600)
