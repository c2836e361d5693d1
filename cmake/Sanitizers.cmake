# The lock-free and hand-over code also runs under ThreadSanitizer: the whole gate
# engine and the display ring. They need only JUCE's core and audio basics, so they
# build on their own, quickly, with the sanitizer's instrumentation.
add_executable(zolv-tsan-tests
    ${ZOLV_ENGINE_SOURCES}
    processor/DisplayFeed.cpp
    tests/DisplayRingTest.cpp
    tests/LearnEngineTest.cpp
    tests/LearnProfileTest.cpp)
zolv_use_engine_configuration(zolv-tsan-tests)
target_link_libraries(zolv-tsan-tests PRIVATE juce::juce_audio_basics)
target_compile_options(zolv-tsan-tests PRIVATE -fsanitize=thread -O1 -g)
target_link_options(zolv-tsan-tests PRIVATE -fsanitize=thread)
target_link_libraries(zolv-tsan-tests PRIVATE GTest::gtest GTest::gtest_main)

add_test(NAME ThreadSanitizer.LearnHandOverAndDisplayRing COMMAND zolv-tsan-tests)
set_tests_properties(ThreadSanitizer.LearnHandOverAndDisplayRing PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66"
    TIMEOUT 600)

# A test binary with JUCE's modules and every source of the plug-in compiled once more
# with a sanitizer's flags. The module targets add JUCE's sources to the target that
# links them: linked privately here, they are compiled for this binary, with these
# flags, and for nothing else. The JUCE configuration (module switches, plug-in
# defines, include folders) is the plug-in's own, taken from the shared-code target.
function(zolv_add_instrumented_tests target)
    cmake_parse_arguments(ARG "" "" "FLAGS;SOURCES" ${ARGN})
    add_executable(${target} ${ZOLV_SOURCES} ${ZOLV_ENGINE_SOURCES} tests/TestMain.cpp ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_audio_plugin_client_utils
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        ZolvBinaryData
        PkgConfig::ZOLV_CODECS
        GTest::gtest)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,INCLUDE_DIRECTORIES>)
    # -O1 keeps the instrumented build quick to compile and the reports' stacks readable.
    target_compile_options(${target} PRIVATE ${ARG_FLAGS} -O1 -g)
    target_link_options(${target} PRIVATE ${ARG_FLAGS})
endfunction()

# The whole processor under ThreadSanitizer, so that an audio thread and the message
# thread can be run against each other on the real ZOLVAPAudioProcessor (tests/tsan/).
# The plug-in, the tools and the other tests are built exactly as before.
zolv_add_instrumented_tests(zolv-tsan-processor-tests
    FLAGS -fsanitize=thread
    SOURCES tests/tsan/ProcessorConcurrencyTest.cpp)

add_test(NAME ThreadSanitizer.ProcessorUnderConcurrentUse COMMAND zolv-tsan-processor-tests)
set_tests_properties(ThreadSanitizer.ProcessorUnderConcurrentUse PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66"
    TIMEOUT 600)

# The embedded dialogs and the knobs' inline editors close from inside the key and
# click handlers of their own components. Under AddressSanitizer (with the undefined
# behaviour checks) a component deleted while one of its handlers is still running is
# reported where it happens.
zolv_add_instrumented_tests(zolv-asan-dialog-tests
    FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
    SOURCES tests/DialogKitTest.cpp tests/InteractiveSliderTest.cpp)

add_test(NAME AddressSanitizer.DialogsAndInlineEditors COMMAND zolv-asan-dialog-tests)
set_tests_properties(AddressSanitizer.DialogsAndInlineEditors PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1:exitcode=66;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    TIMEOUT 600)
