# The lock-free and hand-over code also runs under ThreadSanitizer. It needs no JUCE,
# so it builds on its own, quickly, with the sanitizer's instrumentation.
set(ZOLV_TSAN_SOURCES
    processor/DisplayFeed.cpp
    processor/LearnProfile.cpp
    processor/LearnEngine.cpp
    processor/GateChunkValues.cpp
    processor/GateDetector.cpp
    processor/TailSplit.cpp
    processor/TuningValues.cpp
    tests/DisplayRingTest.cpp
    tests/LearnEngineTest.cpp
    tests/LearnProfileTest.cpp)

add_executable(zolv-tsan-tests ${ZOLV_TSAN_SOURCES})
target_include_directories(zolv-tsan-tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_options(zolv-tsan-tests PRIVATE -fsanitize=thread -O1 -g)
target_link_options(zolv-tsan-tests PRIVATE -fsanitize=thread)
target_link_libraries(zolv-tsan-tests PRIVATE GTest::gtest GTest::gtest_main)

add_test(NAME ThreadSanitizer.LearnHandOverAndDisplayRing COMMAND zolv-tsan-tests)
set_tests_properties(ThreadSanitizer.LearnHandOverAndDisplayRing PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66"
    TIMEOUT 600)
