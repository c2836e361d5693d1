# libFuzzer targets (configure with CC=clang CXX=clang++; scripts/fuzz.sh does it all).
# The shared code is compiled with the fuzzer's coverage instrumentation and with
# AddressSanitizer and UndefinedBehaviorSanitizer; each target links libFuzzer's main.
# Only the fuzz targets are meant to be built in such a configuration.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZOLV_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
endif()

set(ZOLV_FUZZ_SANITIZERS address,undefined)

# Any undefined behaviour stops the run (UBSAN_OPTIONS=halt_on_error=1). The null
# pointer checks stay recoverable only so that tests/fuzz/ubsan.supp can exempt the
# framework's own harmless case.
set(ZOLV_FUZZ_COMPILE_OPTIONS
    -fsanitize=${ZOLV_FUZZ_SANITIZERS}
    -fno-sanitize-recover=all
    -fsanitize-recover=nonnull-attribute
    -fno-omit-frame-pointer
    -g)

target_compile_options(ZOLV PRIVATE -fsanitize=fuzzer-no-link ${ZOLV_FUZZ_COMPILE_OPTIONS})
target_compile_options(zolv_engine PRIVATE -fsanitize=fuzzer-no-link ${ZOLV_FUZZ_COMPILE_OPTIONS})
# JUCE too; the fuzz targets link only the modules of the plug-in's own code
# (zolv_juce_base and zolv_juce_processors), so the format wrappers' modules are not built.
foreach(library zolv_juce_base zolv_juce_processors zolv_juce_formats)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link ${ZOLV_FUZZ_COMPILE_OPTIONS})
endforeach()
# Whatever else links the shared code needs the sanitizer runtimes too.
target_link_options(ZOLV INTERFACE -fsanitize=${ZOLV_FUZZ_SANITIZERS})

set(ZOLV_FUZZ_TARGETS
    state
    preset-file
    parameter-text
    preset-name)

set(ZOLV_FUZZ_SOURCE_state StateFuzzer.cpp)
set(ZOLV_FUZZ_SOURCE_preset-file PresetFileFuzzer.cpp)
set(ZOLV_FUZZ_SOURCE_parameter-text ParameterTextFuzzer.cpp)
set(ZOLV_FUZZ_SOURCE_preset-name PresetNameFuzzer.cpp)

add_custom_target(zolv-fuzzers)

foreach(target IN LISTS ZOLV_FUZZ_TARGETS)
    add_executable(zolv-fuzz-${target} "${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/${ZOLV_FUZZ_SOURCE_${target}}")
    target_compile_options(zolv-fuzz-${target} PRIVATE -fsanitize=fuzzer ${ZOLV_FUZZ_COMPILE_OPTIONS})
    target_link_options(zolv-fuzz-${target} PRIVATE -fsanitize=fuzzer,${ZOLV_FUZZ_SANITIZERS})
    target_link_libraries(zolv-fuzz-${target} PRIVATE zolv_shared_code)
    add_dependencies(zolv-fuzzers zolv-fuzz-${target})
endforeach()

# Writes the session-document seed of the state target (a fresh processor with a
# learn profile); scripts/fuzz.sh --seeds runs it.
add_executable(zolv-fuzz-state-seed "${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/WriteStateSeed.cpp")
target_compile_options(zolv-fuzz-state-seed PRIVATE ${ZOLV_FUZZ_COMPILE_OPTIONS})
target_link_libraries(zolv-fuzz-state-seed PRIVATE zolv_shared_code)

# The embedded dialogs and the knobs' inline editors close from inside the key and
# click handlers of their own components. Under AddressSanitizer (with the undefined
# behaviour checks) a component deleted while one of its handlers is still running is
# reported where it happens. They run in this tree because it already has JUCE and the
# plug-in's code compiled with both sanitizers; scripts/fuzz.sh runs them through CTest.
find_package(GTest REQUIRED)
enable_testing()
add_executable(zolv-asan-dialog-tests
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/TestMain.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/DialogKitTest.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/InteractiveSliderTest.cpp")
target_compile_options(zolv-asan-dialog-tests PRIVATE ${ZOLV_FUZZ_COMPILE_OPTIONS})
target_link_libraries(zolv-asan-dialog-tests PRIVATE zolv_shared_code GTest::gtest)

add_test(NAME AddressSanitizer.DialogsAndInlineEditors COMMAND zolv-asan-dialog-tests)
set_tests_properties(AddressSanitizer.DialogsAndInlineEditors PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1:exitcode=66;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/ubsan.supp"
    TIMEOUT 600)
