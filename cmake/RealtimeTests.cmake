# Real-time safety: a test binary that interposes malloc, free and the pthread lock and
# wait calls, and counts them on the audio thread while processBlock runs.
add_executable(zolv-rt-tests
    tests/realtime/AudioThreadGuard.cpp
    tests/realtime/RealtimeMain.cpp
    tests/realtime/RealtimeSafetyTest.cpp)
target_link_libraries(zolv-rt-tests PRIVATE zolv_tooling GTest::gtest)
gtest_discover_tests(zolv-rt-tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
